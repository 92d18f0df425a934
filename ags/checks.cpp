#include "ags/checks.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "core/diagnostic.hpp"

namespace velmor::ags {
namespace {

[[noreturn]] void refuse(const std::string& text) { throw InputError(std::string(), 0, 0, text); }

}  // namespace

void check_complete(const results::Results& run) {
  if (!run.error().empty()) refuse("the run ended before every test was reduced");
}

void check_required(const results::Identification& id) {
  const std::pair<const std::string*, const char*> required[] = {
      {&id.project, "PROJ_ID: [project] id"},       {&id.recipient, "TRAN_RECV: [transfer] recipient"},
      {&id.sample.location, "LOCA_ID: [location] id"}, {&id.sample.sample, "SAMP_REF: [sample] ref"},
      {&id.sample.sample_type, "SAMP_TYPE: [sample] type"}};
  for (const auto& [value, key] : required) {
    if (value->empty()) refuse(std::string(key) + " is required");
  }
  if (!id.sample.top_m) refuse("SAMP_TOP: [sample] top is required");
}

void check_tests(const results::Identification& id, const Export& values) {
  if (values.tests.empty()) refuse("no test to export");
  for (const auto& entry : id.tests) {
    const int number = entry.first;
    const bool found = std::any_of(values.tests.begin(), values.tests.end(),
                                   [&](const TestValues& t) { return t.number == number; });
    if (!found) {
      refuse("[test." + std::to_string(number) + "] of the INFO file: the run has no test " + std::to_string(number));
    }
  }
}

void check_specimens(const std::vector<KeyedTest>& tests) {
  // What a specimen row holds so far: its set, and the description and
  // preparation of the first test that gives one.
  struct Row {
    int set;
    std::string description, preparation, type;
  };
  std::map<std::pair<bool, Specimen>, Row> rows;
  std::set<std::tuple<bool, Specimen, int>> under_key;
  for (const KeyedTest& k : tests) {
    const TestValues& t = *k.test;
    const std::string tesn = std::to_string(t.number);
    const auto [at, fresh] =
        rows.try_emplace({k.total_stress, k.key}, Row{t.set, k.description, k.preparation, k.type});
    Row& r = at->second;
    if (!fresh) {
      const std::string clash =
          r.set != t.set ? "data sets " + std::to_string(r.set) + " and " + std::to_string(t.set)
          : !k.description.empty() && !r.description.empty() && k.description != r.description
              ? std::string("two descriptions")
          : !k.preparation.empty() && !r.preparation.empty() && k.preparation != r.preparation
              ? std::string("two specimen preparations")
          : r.type != k.type ? "types " + r.type + " and " + k.type
                             : std::string();
      if (!clash.empty()) {
        refuse("test " + tesn + ": specimen " + k.key.ref + " of sample " + k.key.sample_ref + " at " +
               k.key.location + " would have " + clash + "; give the test its own specimen_ref in [test." + tesn +
               "]");
      }
      if (r.description.empty()) r.description = k.description;
      if (r.preparation.empty()) r.preparation = k.preparation;
    }
    if (!under_key.insert({k.total_stress, k.key, t.number}).second) {
      refuse("test " + tesn + " appears twice under specimen " + k.key.ref);
    }
  }
}

}  // namespace velmor::ags
