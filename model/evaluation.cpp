#include "model/evaluation.hpp"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "text/number.hpp"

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

namespace {

// The largest |ε_v| from the first reading of shearing to failure, %.
double volume_change_while_shearing(const TestModel& m, const FailurePoint& p) {
  const Series& s = m.series;
  const int first = std::max(1, p.shear_start_reading);
  const int last = p.reading > 0 ? p.reading : s.size();
  const double v0 = s.volumetric_strain_pct.empty() ? 0 : s.volumetric_strain_pct[static_cast<std::size_t>(first - 1)];
  double most = 0;
  for (int k = first; k <= last && k <= s.size(); ++k) {
    const double dv = std::fabs(s.volumetric_strain_pct[static_cast<std::size_t>(k - 1)] - v0);
    if (dv > most) most = dv;
  }
  return most;
}

// |Δu_f| within the share of q_f that drainage allows.
bool pore_pressure_held(const FailurePoint& p) {
  return std::isfinite(p.du_kpa) && std::isfinite(p.q_kpa) && std::fabs(p.du_kpa) <= kDrainedPoreShare * std::fabs(p.q_kpa);
}

}  // namespace

KindStatement infer_kind(const TestModel& test) {
  const FailurePoint p = failure_point(test, *parse_criterion("deviator"));
  const std::string lead = "kind inferred from the readings: ";
  const double dv = p.defined && test.volume_measured ? volume_change_while_shearing(test, p) : 0;
  const bool volume_changed = dv >= kVolumeChangedPct;
  if (volume_changed && (!test.pore_measured() || pore_pressure_held(p))) {
    return {{StressBasis::effective, TestType::CD}, false,
            lead + "the volume changed by " + text::fixed(dv, 2) + " % while shearing and " +
                (test.pore_measured() ? "the pore pressure stayed within " + text::fixed(std::fabs(p.du_kpa), 1) +
                                          " kPa of its value at the start of shearing"
                                    : "no pore pressure was measured") +
                ": drained (CD)"};
  }
  if (!test.pore_pressures()) {
    return {{StressBasis::total, TestType::UU}, false,
            lead + "no pore pressure recorded and " +
                (test.volume_measured ? "no volume change" : "no volume measured") +
                " while shearing: total stresses (UU)"};
  }
  if (volume_changed) {
    return {{StressBasis::effective, TestType::CU}, false,
            lead + "the pore pressure changed by " + text::fixed(p.du_kpa, 1) + " kPa, more than " +
                text::fixed(kDrainedPoreShare * 100, 0) + " % of q at failure: undrained (CU), though the volume changed"};
  }
  return {{StressBasis::effective, TestType::CU}, false,
          lead + "no volume change recorded while shearing: undrained (CU)"};
}

KindStatement kind_of(const TestModel& test, const std::optional<TestKind>& typed) {
  if (typed) {
    return {*typed, true, std::string("declared in the report sheet: ") + type_name(typed->type) + ", " +
                              basis_name(typed->basis) + " stresses"};
  }
  if (test.kind) return *test.kind;
  return infer_kind(test);
}

std::vector<TestFlag> test_flags(const TestModel& m, const TestKind& kind, const FailurePoint& p) {
  std::vector<TestFlag> out;
  if (p.defined && kind.type == TestType::CD && m.pore_measured() && std::isfinite(p.du_kpa) && !pore_pressure_held(p)) {
    out.push_back({kDrainedButPorePressureChanged,
                   "drained, but the pore pressure changed by " + text::fixed(p.du_kpa, 1) + " kPa while shearing (" +
                       text::fixed(std::fabs(p.du_kpa / p.q_kpa) * 100, 0) + " % of q at failure, more than " +
                       text::fixed(kDrainedPoreShare * 100, 0) + " %)",
                   false});
  }
  if (p.defined && kind.type != TestType::CD && m.volume_measured) {
    const double dv = volume_change_while_shearing(m, p);
    if (dv >= kVolumeChangedPct) {
      out.push_back({kUndrainedButVolumeChanged,
                     "undrained, but the volume changed by " + text::fixed(dv, 2) + " % while shearing", false});
    }
  }
  if (const auto& sat = m.stages.saturation; sat && sat->B_final && *sat->B_final < kBRequired) {
    out.push_back({kBBelow, "B " + text::fixed(*sat->B_final, 2) + " at the end of saturation, below " + text::fixed(kBRequired, 2),
                   true});
  }
  const std::vector<ConsolidationStage>& cs = m.stages.consolidations;
  for (std::size_t k = 0; k < cs.size(); ++k) {
    const ConsolidationStage& c = cs[k];
    // "consolidation", or of several stages "consolidation stage 2".
    const std::string stage = cs.size() == 1 ? "consolidation" : "consolidation stage " + std::to_string(k + 1);
    if (c.dissipation_pct && *c.dissipation_pct < kDissipationRequiredPct) {
      out.push_back({kConsolidationIncomplete,
                     stage + " incomplete: " + text::fixed(*c.dissipation_pct, 0) +
                         " % of the excess pore pressure dissipated at its last reading, below " +
                         text::fixed(kDissipationRequiredPct, 0) + " %",
                     true});
    }
    if (c.sigma_eff_end_kpa > c.sigma_eff_start_kpa && c.volume_change_cm3_total >= 0.01) {
      out.push_back({kVolumeIncreasedInConsolidation,
                     "the volume grew by " + text::fixed(c.volume_change_cm3_total, 2) + " cm3 in " + stage +
                         " while the effective stress rose: the sign of the volume channel is likely wrong",
                     true});
    }
  }
  return out;
}

namespace {

// The adopted result of a group's points and fits at the first criterion.
void adopt(Evaluation::Group& g, const std::vector<double>& cu) {
  if (g.basis == StressBasis::total) {
    if (cu.empty()) {
      g.reason = "no test with a failure point";
      return;
    }
    double sum = 0;
    for (double c : cu) sum += c;
    g.adopted = Adopted{Fit::Plane::st, false, sum / static_cast<double>(cu.size()), 0, static_cast<int>(cu.size()),
                        std::nullopt, std::nullopt};
    return;
  }
  const Fit& f = g.fits[0];  // s′–t with an intercept
  char why[96];
  auto friction_in_range = [](const Fit& l) { return *l.phi_deg >= 0 && *l.phi_deg <= 50; };
  if (f.n < 3) {
    std::snprintf(why, sizeof why, "fewer than three tests (%d)", f.n);
    g.reason = why;
  } else if (!f.phi_deg || !f.c_kpa) {
    g.reason = f.reason;
  } else if (*f.c_kpa < 0) {
    // No soil has a negative cohesion: the scatter of the points tilted the
    // line. The line through the origin states what they show.
    const Fit& o = g.fits[1];
    if (o.phi_deg && o.c_kpa && friction_in_range(o)) {
      g.adopted = Adopted{o.plane, true, 0, *o.phi_deg, o.n, o.r2, *f.c_kpa};
    } else {
      std::snprintf(why, sizeof why, "negative cohesion intercept c' = %.1f kPa", *f.c_kpa);
      g.reason = why;
    }
  } else if (!friction_in_range(f)) {
    std::snprintf(why, sizeof why, "friction angle phi' = %.1f deg outside 0 to 50 deg", *f.phi_deg);
    g.reason = why;
  } else {
    g.adopted = Adopted{f.plane, f.through_origin, *f.c_kpa, *f.phi_deg, f.n, f.r2, std::nullopt};
  }
}

}  // namespace

const TestReview* Evaluation::review_of(const TestModel& test) const {
  const auto r = review.find(test.number);
  return r == review.end() ? nullptr : &r->second;
}

Evaluation evaluate(std::span<const TestModel> tests, const std::vector<std::string>& names,
                    const std::map<int, TestKind>& typed, const Review& review) {
  Evaluation e;
  e.review = review;
  e.criteria = criteria_from(names);
  e.tests = tests;
  const Criterion deviator = *parse_criterion("deviator");
  for (const TestModel& t : tests) e.at_report_failure.push_back(failure_point(t, deviator));
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const auto given = typed.find(tests[t].number);
    e.kind_statements.push_back(
        kind_of(tests[t], given == typed.end() ? std::nullopt : std::optional<TestKind>(given->second)));
    e.kinds.push_back(e.kind_statements.back().kind);
    e.flags.push_back(test_flags(tests[t], e.kinds.back(), e.at_report_failure[t]));
  }
  // Skempton's A_f = du / q at failure is the pore pressure that undrained
  // shear makes: a drained test holds u at the back pressure and a
  // total-stress test reads none, so neither has one. A total-stress test
  // reports c_u = q/2.
  auto settle = [&](FailurePoint& p, std::size_t t) {
    if (!p.defined) return;
    const TestKind& k = e.kinds[t];
    if (k.basis == StressBasis::total || k.type == TestType::CD) p.A_f = std::numeric_limits<double>::quiet_NaN();
    if (k.basis == StressBasis::total) {
      p.cu_kpa = p.q_kpa / 2;
    } else {
      p.cu_kpa.reset();
    }
  };
  for (std::size_t t = 0; t < tests.size(); ++t) settle(e.at_report_failure[t], t);
  e.failures.resize(e.criteria.size());
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    for (std::size_t t = 0; t < tests.size(); ++t) {
      // The largest σ1/σ3 of total stresses is no failure of the soil.
      if (e.criteria[c].kind == Criterion::Kind::ratio && e.kinds[t].basis == StressBasis::total) {
        FailurePoint none;
        none.flags.push_back(kRatioNeedsEffective);
        e.failures[c].push_back(std::move(none));
        continue;
      }
      const TestReview* r = e.review_of(tests[t]);
      e.failures[c].push_back(r != nullptr && r->failure_reading > 0 ? chosen_failure_point(tests[t], r->failure_reading)
                                                                      : failure_point(tests[t], e.criteria[c]));
      settle(e.failures[c].back(), t);
    }
  }
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    for (const StressBasis basis : {StressBasis::effective, StressBasis::total}) {
      // The points (and c_u) of the tests of this basis, per data set and all.
      std::map<int, std::vector<Point>> by_set;
      std::map<int, std::vector<double>> cu_by_set;
      std::vector<Point> all;
      std::vector<double> cu_all;
      bool any = false;
      for (std::size_t t = 0; t < tests.size(); ++t) {
        if (e.kinds[t].basis != basis) continue;
        any = true;
        if (const TestReview* r = e.review_of(tests[t]); r != nullptr && r->excluded) continue;
        std::vector<Point>& set = by_set[tests[t].data_set];
        std::vector<double>& set_cu = cu_by_set[tests[t].data_set];
        const FailurePoint& p = e.failures[c][t];
        if (!p.defined) continue;
        set.push_back({p.sigma3_eff_kpa, p.sigma1_eff_kpa});
        all.push_back(set.back());
        if (std::isfinite(p.q_kpa)) {
          set_cu.push_back(p.q_kpa / 2);
          cu_all.push_back(p.q_kpa / 2);
        }
      }
      if (!any) continue;
      auto group = [&](int set, const std::vector<Point>& pts, const std::vector<double>& cu) {
        Evaluation::Group g{c, set, basis, fit_envelopes(pts, basis == StressBasis::effective), std::nullopt, {}};
        if (c == 0) {
          adopt(g, cu);
        } else {
          g.reason = "the adopted result is at the first criterion, " + e.criteria[0].name;
        }
        e.groups.push_back(std::move(g));
      };
      for (const auto& [set, pts] : by_set) group(set, pts, cu_by_set[set]);
      group(0, all, cu_all);
    }
  }
  return e;
}

}  // namespace velmor::results
