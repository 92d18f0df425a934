// Which specimen row of TREG or TRIG each test goes under, and what the row
// says of it, from the results model's identification of the tests. Every
// text is as the file writes it: ASCII, depths with two decimals, so that
// the keys of a child row are its parent's character for character.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "ags/values.hpp"
#include "model/model.hpp"

namespace velmor::ags {

// The keys of a sample and of a specimen.
struct Specimen {
  std::string location, sample_top, sample_ref, sample_type, sample_id, ref, depth;
  auto sample() const { return std::tie(location, sample_top, sample_ref, sample_type, sample_id); }
  auto all() const { return std::tie(location, sample_top, sample_ref, sample_type, sample_id, ref, depth); }
  bool operator<(const Specimen& o) const { return all() < o.all(); }
};

// A test of the file with its specimen key and what the sheet says of it.
struct KeyedTest {
  const TestValues* test = nullptr;
  Specimen key;
  bool total_stress = false;  // TRIG and TRIT, else TREG and TRET
  bool default_ref = true;    // the specimen key is that of the data set, not the sheet's
  std::string type;           // the code declared, else that of the kind
  std::string description, preparation, failure_mode;
};

// The tests of `values` in order, each under its key. The default specimen
// key is the data set's number. A data set whose tests of one group (TREG
// or TRIG) are of more than one type, CU and CD tests of one series, cannot
// share a key (one specimen row has one type): each type gets its own, the
// number with the code, "1-CIUC" and "1-CIDC". A key the sheet gives stays
// as given.
std::vector<KeyedTest> keyed_tests(const results::Identification& id, const Export& values);

}  // namespace velmor::ags
