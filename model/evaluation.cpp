#include "model/evaluation.hpp"

namespace velmor::results {

std::vector<Criterion> criteria_from(const std::vector<std::string>& names) {
  std::vector<Criterion> out;
  for (const std::string& n : names) {
    bool seen = false;
    for (const Criterion& c : out) seen = seen || c.name == n;
    if (seen) continue;
    if (auto c = parse_criterion(n)) out.push_back(*c);
  }
  if (out.empty()) out.push_back(*parse_criterion("deviator"));
  return out;
}

std::map<int, std::vector<Point>> set_points(std::span<const TestModel> tests,
                                             const std::vector<FailurePoint>& failures) {
  std::map<int, std::vector<Point>> by_set;
  for (std::size_t t = 0; t < tests.size(); ++t) {
    std::vector<Point>& set = by_set[tests[t].data_set];
    const FailurePoint& p = failures[t];
    if (p.defined) set.push_back({p.sigma3_eff_kpa, p.sigma1_eff_kpa});
  }
  return by_set;
}

Evaluation evaluate(std::span<const TestModel> tests, const std::vector<std::string>& names) {
  Evaluation e;
  e.criteria = criteria_from(names);
  e.tests = tests;
  e.failures.resize(e.criteria.size());
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    for (const TestModel& t : tests) e.failures[c].push_back(failure_point(t, e.criteria[c]));
  }
  const Criterion deviator = *parse_criterion("deviator");
  for (const TestModel& t : tests) e.at_report_failure.push_back(failure_point(t, deviator));
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    std::vector<Point> all;
    for (std::size_t t = 0; t < tests.size(); ++t) {
      const FailurePoint& p = e.failures[c][t];
      if (p.defined) all.push_back({p.sigma3_eff_kpa, p.sigma1_eff_kpa});
    }
    for (const auto& [set, pts] : set_points(tests, e.failures[c])) e.groups.push_back({c, set, fit_envelopes(pts)});
    e.groups.push_back({c, 0, fit_envelopes(all)});
  }
  return e;
}

}  // namespace velmor::results
