// The engineer's review of a series: the failure reading the laboratory
// chose for a test in place of the criterion's (a peak that a bedding error
// or a stick-slip made is no failure of the soil), and the tests it left out
// of the envelopes (a spoiled specimen), each with its reason. It comes from
// the sheet of the test report, so that every output can be made again from
// the same files; the fixed-column report does not depend on it.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/diagnostic.hpp"
#include "model/model.hpp"

namespace velmor::results {

// What the laboratory decided for one test.
struct TestReview {
  int failure_reading = 0;  // from 1; 0: the criterion's failure point stands
  std::string failure_reason;
  bool excluded = false;  // left out of every envelope and the adopted result
  std::string excluded_reason;
  bool any() const { return failure_reading > 0 || excluded; }
};

// What the laboratory chose, in the words every output gives it (UTF-8;
// empty when nothing was chosen).
//   reading 12, "bedding error", left out without a reason
//     -> "failure chosen by the laboratory at reading 12: bedding error; left out of the envelopes"
std::string review_words(const TestReview& r);
using Review = std::map<int, TestReview>;  // by test number

// What a sheet asks of one test, before it is matched with the readings;
// the lines are the sheet's, for the refusal.
struct ReviewChoice {
  int test = 0;
  int line = 0;  // of [test.N]
  std::optional<int> failure_reading;              // failure_reading = K
  std::optional<double> failure_axial_strain_pct;  // or the reading nearest to X %
  int failure_line = 0;                            // of either key
  std::string failure_reason;
  bool exclude = false;
  std::string exclude_reason;
  std::string sheet;  // the sheet's file, for the refusal
};

// The review of `tests` from the sheet's choices: a strain names the reading
// nearest to it (the first of two as near). Throws InputError at the sheet's line for a test
// that is not in the run and for a reading beyond its test.
//   failure_reading = 40, test 2 of 35 readings
//     -> InputError("info.toml:7: error: [test.2] failure_reading = 40: test 2 has 35 readings")
//   failure_axial_strain_pct = 4.2, readings at 4.0 and 4.5 % -> the 4.0 % one
Review review_of(std::span<const TestModel> tests, const std::vector<ReviewChoice>& choices);

}  // namespace velmor::results
