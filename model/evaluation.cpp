#include "model/evaluation.hpp"

#include <charconv>
#include <cmath>
#include <map>

namespace velmor::results {
namespace {

using json = nlohmann::ordered_json;

json optional_number(const std::optional<double>& x) { return x ? number(*x) : json(nullptr); }

}  // namespace

json number(double x) {
  if (!std::isfinite(x)) return nullptr;
  const float f = static_cast<float>(x);
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  return json::parse(std::string(buf, r.ptr));
}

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

json fit_json(const Fit& f) {
  json j;
  j["plane"] = plane_name(f.plane);
  j["through_origin"] = f.through_origin;
  j["phi_deg"] = optional_number(f.phi_deg);
  j["c_kpa"] = optional_number(f.c_kpa);
  if (f.plane == Fit::Plane::pq) j["M"] = optional_number(f.M);
  j["n"] = f.n;
  j["r2"] = optional_number(f.r2);
  j["sigma3_eff_range_kpa"] = f.sigma3_eff_range_kpa
                                  ? json::array({number(f.sigma3_eff_range_kpa->first),
                                                 number(f.sigma3_eff_range_kpa->second)})
                                  : json(nullptr);
  if (!f.reason.empty()) j["reason"] = f.reason;
  return j;
}

std::map<int, std::vector<Point>> set_points(const std::vector<TestModel>& tests,
                                             const std::vector<FailurePoint>& failures) {
  std::map<int, std::vector<Point>> by_set;
  for (std::size_t t = 0; t < tests.size(); ++t) {
    std::vector<Point>& set = by_set[tests[t].data_set];
    const FailurePoint& p = failures[t];
    if (p.defined) set.push_back({p.sigma3_eff_kpa, p.sigma1_eff_kpa});
  }
  return by_set;
}

Evaluation evaluate(const std::vector<report::TestRecord>& records, const std::vector<std::string>& names) {
  Evaluation e;
  e.criteria = criteria_from(names);
  e.tests = build_model(records);
  e.failures.resize(e.criteria.size());
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    for (const TestModel& t : e.tests) e.failures[c].push_back(failure_point(t, e.criteria[c]));
  }
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    std::map<int, std::vector<Point>> by_set;
    std::vector<Point> all;
    for (std::size_t t = 0; t < e.tests.size(); ++t) {
      std::vector<Point>& set = by_set[e.tests[t].data_set];
      const FailurePoint& p = e.failures[c][t];
      if (!p.defined) continue;
      set.push_back({p.sigma3_eff_kpa, p.sigma1_eff_kpa});
      all.push_back(set.back());
    }
    for (const auto& [set, pts] : by_set) e.groups.push_back({c, set, fit_envelopes(pts)});
    e.groups.push_back({c, 0, fit_envelopes(all)});
  }
  return e;
}

namespace {

void optional_number(text::JsonWriter& w, const std::optional<double>& x) {
  if (x) {
    w.number(static_cast<float>(*x));
  } else {
    w.null();
  }
}

void write_failure(text::JsonWriter& w, const FailurePoint& p) {
  w.begin_object();
  w.key("reading");
  if (p.defined && p.reading > 0) {
    w.integer(p.reading);
  } else {
    w.null();
  }
  auto v = [&](const char* name, double x) {
    w.key(name);
    if (p.defined) {
      w.number(static_cast<float>(x));
    } else {
      w.null();
    }
  };
  v("axial_strain_pct", p.axial_strain_pct);
  v("volumetric_strain_pct", p.volumetric_strain_pct);
  v("sigma3_eff_kpa", p.sigma3_eff_kpa);
  v("sigma1_eff_kpa", p.sigma1_eff_kpa);
  v("q_kpa", p.q_kpa);
  v("p_eff_kpa", p.p_eff_kpa);
  v("s_eff_kpa", p.s_eff_kpa);
  v("t_kpa", p.t_kpa);
  v("u_kpa", p.u_kpa);
  v("du_kpa", p.du_kpa);
  v("A_f", p.A_f);
  v("ratio", p.ratio);
  w.key("cu_kpa");
  optional_number(w, p.cu_kpa);
  w.key("flags");
  w.begin_array();
  for (const std::string& f : p.flags) w.string(f);
  w.end_array();
  w.end_object();
}

void write_fit(text::JsonWriter& w, const Fit& f) {
  w.begin_object();
  w.key("plane");
  w.string(plane_name(f.plane));
  w.key("through_origin");
  w.boolean(f.through_origin);
  w.key("phi_deg");
  optional_number(w, f.phi_deg);
  w.key("c_kpa");
  optional_number(w, f.c_kpa);
  if (f.plane == Fit::Plane::pq) {
    w.key("M");
    optional_number(w, f.M);
  }
  w.key("n");
  w.integer(f.n);
  w.key("r2");
  optional_number(w, f.r2);
  w.key("sigma3_eff_range_kpa");
  if (f.sigma3_eff_range_kpa) {
    w.begin_array();
    w.number(static_cast<float>(f.sigma3_eff_range_kpa->first));
    w.number(static_cast<float>(f.sigma3_eff_range_kpa->second));
    w.end_array();
  } else {
    w.null();
  }
  if (!f.reason.empty()) {
    w.key("reason");
    w.string(f.reason);
  }
  w.end_object();
}

}  // namespace

void write_interpretation(text::JsonWriter& w, const std::vector<report::TestRecord>& records,
                          const std::vector<std::string>& names) {
  const std::vector<Criterion> criteria = criteria_from(names);
  // One test's model at a time: its series are written and its failure
  // points kept, so that the readings of a whole data-logger run are never
  // held twice.
  const std::vector<int> sets = data_sets(records);
  std::vector<std::vector<FailurePoint>> failures(criteria.size());
  w.begin_object();
  w.key("criteria");
  w.begin_array();
  for (const Criterion& c : criteria) w.string(c.name);
  w.end_array();
  w.key("tests");
  w.begin_array();
  for (std::size_t t = 0; t < records.size(); ++t) {
    const TestModel m = test_model(records[t], sets[t]);
    for (std::size_t c = 0; c < criteria.size(); ++c) failures[c].push_back(failure_point(m, criteria[c]));
    const Series& s = m.series;
    w.begin_object();
    w.key("number");
    w.integer(m.number);
    w.key("series");
    w.begin_object();
    auto column = [&](const char* name, const std::vector<double>& v) {
      w.key(name);
      w.begin_array();
      for (double x : v) w.number(static_cast<float>(x));
      w.end_array();
    };
    column("axial_strain_pct", s.axial_strain_pct);
    column("volumetric_strain_pct", s.volumetric_strain_pct);
    column("q_kpa", s.q_kpa);
    column("sigma1_eff_kpa", s.sigma1_eff_kpa);
    column("sigma3_eff_kpa", s.sigma3_eff_kpa);
    column("u_kpa", s.u_kpa);
    column("s_eff_kpa", s.s_eff_kpa);
    column("t_kpa", s.t_kpa);
    column("p_eff_kpa", s.p_eff_kpa);
    w.end_object();
    w.key("failure");
    w.begin_object();
    for (std::size_t c = 0; c < criteria.size(); ++c) {
      w.key(criteria[c].name);
      write_failure(w, failures[c][t]);
    }
    w.end_object();
    w.end_object();
  }
  w.end_array();
  w.key("envelopes");
  w.begin_array();
  for (std::size_t c = 0; c < criteria.size(); ++c) {
    std::map<int, std::vector<Point>> by_set;
    std::vector<Point> all;
    for (std::size_t t = 0; t < records.size(); ++t) {
      std::vector<Point>& set = by_set[sets[t]];
      const FailurePoint& p = failures[c][t];
      if (!p.defined) continue;
      set.push_back({p.sigma3_eff_kpa, p.sigma1_eff_kpa});
      all.push_back(set.back());
    }
    auto group = [&](auto&& name, const std::vector<Point>& pts) {
      w.begin_object();
      w.key("criterion");
      w.string(criteria[c].name);
      w.key("group");
      name();
      w.key("fits");
      w.begin_array();
      for (const Fit& f : fit_envelopes(pts)) write_fit(w, f);
      w.end_array();
      w.end_object();
    };
    for (const auto& [set, pts] : by_set) group([&, set = set] { w.integer(set); }, pts);
    group([&] { w.string("all"); }, all);
  }
  w.end_array();
  w.end_object();
}

}  // namespace velmor::results
