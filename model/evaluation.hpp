// The `interpretation` block of the run's JSON document: the results model,
// the failure points of every criterion and the strength parameters per data
// set and for all tests.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "model/run.hpp"
#include "model/criteria.hpp"
#include "model/fits.hpp"
#include "text/json_writer.hpp"

namespace velmor::results {

// The criteria named, parsed; names that are not criteria are left out, a
// repeated name counts once; none at all gives `deviator`.
std::vector<Criterion> criteria_from(const std::vector<std::string>& names);

// The failure points of each data set at one criterion, `failures[t]` being
// that of `tests[t]`; a test without a point is left out (its set stays, with
// fewer points). Both the JSON document and the AGS4 file fit these.
std::map<int, std::vector<Point>> set_points(const std::vector<TestModel>& tests,
                                             const std::vector<FailurePoint>& failures);

// The failure point of every test at every criterion and the fits per data
// set and for all tests: what the JSON block, the CSV tables and the pictures
// show.
struct Evaluation {
  std::vector<Criterion> criteria;
  std::vector<TestModel> tests;
  std::vector<std::vector<FailurePoint>> failures;  // [criterion][test]
  struct Group {
    std::size_t criterion = 0;  // index into `criteria`
    int data_set = 0;           // 0: all tests
    std::vector<Fit> fits;      // s′–t, s′–t origin, p′–q, p′–q origin
  };
  std::vector<Group> groups;  // per criterion: each data set, then all
};
Evaluation evaluate(const std::vector<report::TestRecord>& tests, const std::vector<std::string>& criteria);

// The `interpretation` block of the JSON document, written as it is produced.
void write_interpretation(text::JsonWriter& w, const std::vector<report::TestRecord>& tests,
                          const std::vector<std::string>& criteria);

// One fit as a JSON object; non-finite values never appear (null instead).
nlohmann::ordered_json fit_json(const Fit& f);

// A JSON number rounded to single precision (the shortest text that reads
// back to it), or null when not finite.
nlohmann::ordered_json number(double x);

}  // namespace velmor::results
