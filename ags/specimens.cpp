#include "ags/specimens.hpp"

#include <map>
#include <set>

#include "ags/format.hpp"
#include "text/ascii.hpp"

namespace velmor::ags {
using text::ascii;

std::vector<KeyedTest> keyed_tests(const results::Identification& id, const Export& values) {
  auto depth = [](double m) { return format_dp(static_cast<float>(m), 2); };
  std::vector<KeyedTest> keyed;
  for (const TestValues& t : values.tests) {
    // The test's own entries (its specimen, type and description are its
    // alone), and its sample with what it does not give taken from every test's.
    const auto own_entry = id.tests.find(t.number);
    const results::SampleId own = own_entry == id.tests.end() ? results::SampleId{} : own_entry->second;
    const auto record_entry = id.records.find(t.number);
    const results::TestRecord record =
        record_entry == id.records.end() ? results::TestRecord{} : record_entry->second;
    const results::SampleId sample = id.of_test(t.number);
    KeyedTest k;
    k.test = &t;
    k.total_stress = t.total_stress;
    const double top = sample.top_m.value_or(0);
    k.key.location = ascii(sample.location);
    k.key.sample_top = depth(top);
    k.key.sample_ref = ascii(sample.sample);
    k.key.sample_type = ascii(sample.sample_type);
    k.default_ref = own.specimen_ref.empty();
    k.key.ref = ascii(k.default_ref ? std::to_string(t.set) : own.specimen_ref);
    k.key.depth = depth(own.specimen_depth_m.value_or(top));
    // The kind of test is the model's (a declared type already decided
    // it); the code declared, when there is one, is the one written.
    k.type = ascii(own.type_code.empty() ? t.type : own.type_code);
    k.description = ascii(own.description);
    k.preparation = ascii(record.preparation);
    k.failure_mode = ascii(record.failure_mode);
    keyed.push_back(std::move(k));
  }
  std::map<std::pair<bool, Specimen>, std::set<std::string>> default_key_types;
  for (const KeyedTest& k : keyed) {
    if (k.default_ref) default_key_types[{k.total_stress, k.key}].insert(k.type);
  }
  for (KeyedTest& k : keyed) {
    if (k.default_ref && default_key_types[{k.total_stress, k.key}].size() > 1) {
      k.key.ref += "-" + k.type;
    }
  }
  return keyed;
}

}  // namespace velmor::ags
