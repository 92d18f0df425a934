// The interpretation of a run: the failure point of every test at every
// criterion and the strength fits per data set and for all tests, made once
// from the results model and read by every writer.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "model/criteria.hpp"
#include "model/fits.hpp"
#include "model/model.hpp"

namespace velmor::results {

// The criteria named, parsed; names that are not criteria are left out, a
// repeated name counts once; none at all gives `deviator`.
std::vector<Criterion> criteria_from(const std::vector<std::string>& names);

// The failure points of each data set at one criterion, `failures[t]` being
// that of `tests[t]`; a test without a point is left out (its set stays, with
// fewer points).
std::map<int, std::vector<Point>> set_points(std::span<const TestModel> tests,
                                             const std::vector<FailurePoint>& failures);

struct Evaluation {
  std::vector<Criterion> criteria;
  std::span<const TestModel> tests;                 // the model's tests, which must outlive this
  std::vector<std::vector<FailurePoint>> failures;  // [criterion][test]
  // Each test at the report's own failure reading (the deviator criterion),
  // whatever criteria were chosen: the row of a table of many tests.
  std::vector<FailurePoint> at_report_failure;
  struct Group {
    std::size_t criterion = 0;  // index into `criteria`
    int data_set = 0;           // 0: all tests
    std::vector<Fit> fits;      // s′–t, s′–t origin, p′–q, p′–q origin
  };
  std::vector<Group> groups;  // per criterion: each data set, then all
};
Evaluation evaluate(std::span<const TestModel> tests, const std::vector<std::string>& criteria);

}  // namespace velmor::results
