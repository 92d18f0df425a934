#include "writers/charts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numbers>
#include <limits>
#include <map>
#include <functional>
#include <set>

#include "model/evaluation.hpp"
#include "model/shear_start.hpp"
#include "text/escape.hpp"
#include "text/number.hpp"
#include "text/out.hpp"
#include "writers/stage_outputs.hpp"

namespace velmor::writers {
namespace {

using results::Evaluation;
using results::FailurePoint;
using results::Fit;
using results::TestModel;

// A test by its number and the confining stress it was sheared under, as an
// engineer tells the tests of a series apart: σ′3c, the effective stress at
// the start of shearing; the cell pressure σ3 of a test that read no pore
// pressure (its stresses are total ones). Whole kPa: a name, not a result.
//   "Test 2 (σ′3c = 200 kPa)"   "Test 4 (σ3 = 150 kPa)"
std::string test_name(const Evaluation& e, std::size_t t) {
  const std::string name = "Test " + std::to_string(e.tests[t].number);
  const double s3 = results::shear_start(e, t).sigma3_kpa;
  if (!std::isfinite(s3)) return name;
  const bool effective = e.kinds[t].basis == results::StressBasis::effective;
  return name + (effective ? " (\xCF\x83\xE2\x80\xB2" "3c = " : " (\xCF\x83" "3 = ") + text::fixed_shown(s3, 0) +
         " kPa)";
}

std::string tooltip(const TestModel& t) {
  std::string s = "Test " + std::to_string(t.number);
  for (const std::string& line : t.titles) {
    if (!line.empty()) s += "\n" + line;
  }
  return s;
}

std::string test_file(int n, const char* what) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "test-%02d-%s.svg", n, what);
  return buf;
}

std::string set_file(int set, const char* what) { return "set-" + std::to_string(set) + "-" + what + ".svg"; }

// Indices of a test's readings drawn: all, or at most kMaxPoints keeping the
// peak and the failure readings of every criterion.
constexpr std::size_t kMaxPoints = 1500;
std::vector<std::size_t> drawn(const Evaluation& e, std::size_t t, const std::vector<double>& x,
                               const std::vector<double>& y) {
  std::vector<std::size_t> keep;
  for (const auto& per_criterion : e.failures) {
    const FailurePoint& p = per_criterion[t];
    if (p.defined && p.reading > 0) keep.push_back(static_cast<std::size_t>(p.reading - 1));
  }
  const auto& q = e.tests[t].series.q_kpa;
  std::size_t peak = 0;
  for (std::size_t i = 0; i < q.size(); ++i) {
    if (q[i] > q[peak]) peak = i;
  }
  if (!q.empty()) keep.push_back(peak);
  return thinned(x, y, keep, kMaxPoints);
}

std::vector<std::pair<double, double>> points(const std::vector<double>& x, const std::vector<double>& y,
                                              const std::vector<std::size_t>& idx) {
  std::vector<std::pair<double, double>> p;
  p.reserve(idx.size());
  for (std::size_t i : idx) p.emplace_back(x[i], y[i]);
  return p;
}

// One quantity of a failure point, by the member it is stored in.
using PointValue = double FailurePoint::*;

void add_criteria_legend(Plot& p, const Evaluation& e) {
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    LegendEntry l;
    l.text = "failure: " + criterion_words(e.criteria[c]);
    l.is_marker = true;
    l.shape = kShapes[c % 5];
    l.fill = "white";
    p.legend.push_back(l);
  }
  for (const auto& [number, r] : e.review) {
    if (r.failure_reading == 0) continue;
    LegendEntry l;
    l.text = "failure chosen by the laboratory";
    l.is_marker = true;
    l.shape = Shape::cross;
    l.fill = "white";
    p.legend.push_back(l);
    break;
  }
}

// A test that the laboratory left out is named so in a picture of its set:
// its points stay, the envelopes do not count them.
void add_test_legend(Plot& p, const Evaluation& e, const std::vector<std::size_t>& members) {
  for (std::size_t t : members) {
    const results::TestReview* r = e.review_of(e.tests[t]);
    const bool out = r != nullptr && r->excluded;
    const std::string chosen =
        r != nullptr && r->failure_reading > 0 ? ", failure at reading " + std::to_string(r->failure_reading) : "";
    p.legend.push_back({test_name(e, t) + chosen + (out ? ", left out" : ""),
                        tooltip(e.tests[t]) + (out ? "\n" + results::review_words(*r) : ""),
                        test_style(t)});
  }
}

// The failure marks of test `t`: one per criterion, in the criterion's
// shape; a reading the laboratory chose is the failure at every criterion
// and has one mark of its own, a cross, named so (add_criteria_legend).
void add_failure_marks(Plot& p, const Evaluation& e, std::size_t t,
                       const std::function<std::pair<double, double>(const FailurePoint&)>& at) {
  const TestModel& m = e.tests[t];
  const results::TestReview* r = e.review_of(m);
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    const FailurePoint& f = e.failures[c][t];
    if (!f.defined) continue;
    const auto [x, y] = at(f);
    if (r != nullptr && r->failure_reading > 0) {
      results::TestReview chosen = *r;
      chosen.excluded = false;
      p.marks.push_back({x, y, Shape::cross, test_style(t).colour, test_name(e, t) + ", " + results::review_words(chosen)});
      return;
    }
    p.marks.push_back({x, y, kShapes[c % 5], test_style(t).colour,
                       test_name(e, t) + ", failure: " + criterion_words(e.criteria[c])});
  }
}

// All tests of a set against axial strain, failure points marked.
void against_strain(text::Out& out, const Evaluation& e, const std::vector<std::size_t>& members, int set,
                    const std::string& what, const std::string& ylabel,
                    const std::function<std::vector<double>(const Evaluation&, std::size_t)>& column,
                    PointValue at_failure) {
  Plot p{"Data set " + std::to_string(set) + ": " + what, "Axial strain [%]", ylabel};
  p.from_zero = true;
  for (std::size_t t : members) {
    const TestModel& m = e.tests[t];
    const auto& x = m.series.axial_strain_pct;
    const std::vector<double> y = column(e, t);
    p.curves.push_back({test_name(e, t), tooltip(m), test_style(t), points(x, y, drawn(e, t, x, y))});
    add_failure_marks(p, e, t, [at_failure](const FailurePoint& f) {
      return std::pair(f.axial_strain_pct, f.*at_failure);
    });
  }
  add_test_legend(p, e, members);
  add_criteria_legend(p, e);
  p.svg(out);
}

// The prime of effective stresses; total stresses carry none (c_u, φ_u).
const char* prime(results::StressBasis b) { return b == results::StressBasis::effective ? "\xE2\x80\xB2" : ""; }

// Effective stresses when any test of the set read pore pressures.
results::StressBasis set_basis(const Evaluation& e, const std::vector<std::size_t>& members) {
  for (std::size_t t : members) {
    if (e.kinds[t].basis == results::StressBasis::effective) return results::StressBasis::effective;
  }
  return results::StressBasis::total;
}

// The adopted strength of each group of a set (first criterion) as a line
// of the picture, in the plane it draws:
//   s′–t  t = c′ cos φ′ + s′ sin φ′
//   p′–q  q = 6 c′ cos φ′ / (3 − sin φ′) + p′ · 6 sin φ′ / (3 − sin φ′)
//   Mohr  τ = c′ + σ′ tan φ′
// c_u with φ_u = 0 for total stresses: t = c_u, q = 2 c_u, τ = c_u.
enum class Drawn { st, pq, mohr };
std::vector<Line> adopted_lines(const Evaluation& e, int set, Drawn plane) {
  std::vector<Line> lines;
  for (const Evaluation::Group& g : e.groups) {
    if (g.data_set != set || g.criterion != 0 || !g.adopted) continue;
    const bool eff = g.basis == results::StressBasis::effective;
    const double c = g.adopted->c_kpa, phi = g.adopted->phi_deg * std::numbers::pi / 180;
    Line l;
    l.name = eff ? (g.adopted->through_origin ? "adopted: line through the origin" : "adopted: line with an intercept")
                 : "adopted: mean undrained shear strength";
    l.label = eff ? "c\xE2\x80\xB2 = " + fixed_or_dash(c, 1) + " kPa, \xCF\x86\xE2\x80\xB2 = " +
                        fixed_or_dash(g.adopted->phi_deg, 1) + "\xC2\xB0"
                  : "c\xE1\xB5\xA4 = " + fixed_or_dash(c, 1) + " kPa, \xCF\x86\xE1\xB5\xA4 = 0\xC2\xB0";  // cᵤ, φᵤ
    l.style = fit_style(lines.size());
    switch (plane) {
      case Drawn::st:
        l.a = c * std::cos(phi);
        l.b = std::sin(phi);
        break;
      case Drawn::pq:
        l.a = 6 * c * std::cos(phi) / (3 - std::sin(phi));
        l.b = 6 * std::sin(phi) / (3 - std::sin(phi));
        break;
      case Drawn::mohr:
        l.a = c;
        l.b = std::tan(phi);
        break;
    }
    lines.push_back(l);
  }
  return lines;
}

// Stress paths of a set in s′–t or p′–q with the adopted strength.
void paths(text::Out& out, const Evaluation& e, const std::vector<std::size_t>& members, int set, Fit::Plane plane) {
  const bool st = plane == Fit::Plane::st;
  const std::string q = prime(set_basis(e, members));
  Plot p{"Data set " + std::to_string(set) + ": stress paths, " + (st ? "s" + q + "\xE2\x80\x93t" : "p" + q + "\xE2\x80\x93q"),
         st ? "s" + q + " = (\xCF\x83" "1" + q + " + \xCF\x83" "3" + q + ")/2 [kPa]"
            : "p" + q + " = (\xCF\x83" "1" + q + " + 2\xCF\x83" "3" + q + ")/3 [kPa]",
         st ? "t = (\xCF\x83" "1 \xE2\x88\x92 \xCF\x83" "3)/2 [kPa]" : "q = \xCF\x83" "1 \xE2\x88\x92 \xCF\x83" "3 [kPa]"};
  p.from_zero = true;
  for (std::size_t t : members) {
    const TestModel& m = e.tests[t];
    const auto& x = st ? m.series.s_eff_kpa : m.series.p_eff_kpa;
    const auto& y = st ? m.series.t_kpa : m.series.q_kpa;
    p.curves.push_back({test_name(e, t), tooltip(m), test_style(t), points(x, y, drawn(e, t, x, y))});
    add_failure_marks(p, e, t, [st](const FailurePoint& f) {
      return std::pair(st ? f.s_eff_kpa : f.p_eff_kpa, st ? f.t_kpa : f.q_kpa);
    });
  }
  add_test_legend(p, e, members);
  add_criteria_legend(p, e);
  p.lines = adopted_lines(e, set, st ? Drawn::st : Drawn::pq);
  p.svg(out);
}

// Mohr circles at failure (first criterion) with the adopted envelope.
void mohr(text::Out& out, const Evaluation& e, const std::vector<std::size_t>& members, int set) {
  std::string criterion = criterion_words(e.criteria[0]);
  for (std::size_t t : members) {
    const results::TestReview* r = e.review_of(e.tests[t]);
    if (r != nullptr && r->failure_reading > 0) {
      criterion += ", or the reading the laboratory chose";
      break;
    }
  }
  const std::string q = prime(set_basis(e, members));
  Plot p{"Data set " + std::to_string(set) + ": Mohr circles at failure (" + criterion + ")",
         "Normal stress \xCF\x83" + q + " [kPa]", "Shear stress \xCF\x84 [kPa]"};
  p.from_zero = true;
  p.equal_axes = true;
  for (std::size_t t : members) {
    const FailurePoint& f = e.failures[0][t];
    if (!f.defined) continue;
    p.circles.push_back({f.s_eff_kpa, f.t_kpa, test_style(t), tooltip(e.tests[t])});
  }
  add_test_legend(p, e, members);
  p.lines = adopted_lines(e, set, Drawn::mohr);
  p.svg(out);
}

}  // namespace

std::string criterion_words(const results::Criterion& c) {
  switch (c.kind) {
    case results::Criterion::Kind::ratio:
      return "maximum effective principal stress ratio \xCF\x83\xE2\x80\xB2" "1/\xCF\x83\xE2\x80\xB2" "3";
    case results::Criterion::Kind::strain:
      return "deviator stress at a limiting axial strain of " + text::shortest(static_cast<float>(c.strain_pct)) +
             " %";
    case results::Criterion::Kind::deviator:
      break;
  }
  return "maximum deviator stress";
}

std::map<int, std::vector<std::size_t>> data_sets(const Evaluation& e) {
  std::map<int, std::vector<std::size_t>> sets;
  for (std::size_t t = 0; t < e.tests.size(); ++t) sets[e.tests[t].data_set].push_back(t);
  return sets;
}

std::vector<PictureWriter> set_picture_writers(const Evaluation& e) {
  std::vector<PictureWriter> out;
  for (const auto& [set_number, set_members] : data_sets(e)) {
    const int set = set_number;
    const std::vector<std::size_t>& members = set_members;
    using S = results::Series;
    // Each picture is drawn when it is written: the plan holds names only.
    // A column of each test's series, drawn against its axial strain.
    using Column = std::function<std::vector<double>(const Evaluation&, std::size_t)>;
    auto of_series = [](std::function<std::vector<double>(const S&)> f) -> Column {
      return [f = std::move(f)](const Evaluation& ev, std::size_t t) { return f(ev.tests[t].series); };
    };
    auto strain = [&e, members, set](const char* what, std::string ylabel, Column column, PointValue at_failure) {
      return [&e, members, set, what, ylabel = std::move(ylabel), column = std::move(column),
              at_failure](text::Out& o) { against_strain(o, e, members, set, what, ylabel, column, at_failure); };
    };
    auto q = of_series([](const S& s) { return s.q_kpa; });
    // Δu from the first reading of shearing, as the failure point takes it.
    const Column du = [](const Evaluation& ev, std::size_t t) {
      const S& s = ev.tests[t].series;
      const auto start = static_cast<std::size_t>(std::max(1, ev.at_report_failure[t].shear_start_reading) - 1);
      std::vector<double> v = s.u_kpa;
      for (double& u : v) u -= start < s.u_kpa.size() ? s.u_kpa[start] : 0;
      return v;
    };
    auto vol = of_series([](const S& s) { return s.volumetric_strain_pct; });
    // σ1′/σ3′ only where σ3′ > 0.
    auto ratio = of_series([](const S& s) {
      std::vector<double> v;
      for (int i = 0; i < s.size(); ++i) {
        v.push_back(s.sigma3_eff_kpa[i] > 0 ? s.sigma1_eff_kpa[i] / s.sigma3_eff_kpa[i]
                                            : std::numeric_limits<double>::quiet_NaN());
      }
      return v;
    });
    const std::string q_label = "q = \xCF\x83" "1 \xE2\x88\x92 \xCF\x83" "3 [kPa]";
    const std::string of_set = ", data set " + std::to_string(set);
    out.push_back({set_file(set, "deviator"), strain("deviator stress", q_label, q, &FailurePoint::q_kpa),
                   "Deviator stress against axial strain" + of_set});
    // Pore pressures only of the tests whose transducer read them (a
    // drained test without one carries the back pressure, not a reading).
    bool measured = false;
    std::vector<std::size_t> read_u;
    for (std::size_t t : members) {
      measured = measured || e.kinds[t].basis == results::StressBasis::effective;
      if (e.kinds[t].basis == results::StressBasis::effective && e.tests[t].pore_measured()) read_u.push_back(t);
    }
    if (!read_u.empty()) {
      out.push_back({set_file(set, "pore-pressure"),
                     [&e, read_u, set, du](text::Out& o) {
                       against_strain(o, e, read_u, set, "pore pressure change", "\xCE\x94u [kPa]", du,
                                      &FailurePoint::du_kpa);
                     },
                     "Change of pore pressure against axial strain" + of_set});
    }
    // Volume changes only where some test of the set drained: an undrained
    // test keeps its volume, its curve would be a line at 0.
    if (std::any_of(members.begin(), members.end(),
                    [&e](std::size_t t) { return e.kinds[t].type == results::TestType::CD; })) {
      out.push_back({set_file(set, "volume"),
                     strain("volumetric strain", "Volumetric strain, compression + [%]", vol, &FailurePoint::volumetric_strain_pct),
                     "Volumetric strain against axial strain" + of_set});
    }
    const std::string pr = prime(set_basis(e, members));
    // The ratio of effective stresses only: that of total stresses says
    // nothing of the soil's strength.
    if (measured) {
      out.push_back({set_file(set, "ratio"),
                     strain("principal stress ratio", "\xCF\x83" "1" + pr + "/\xCF\x83" "3" + pr, ratio,
                            &FailurePoint::ratio),
                     "Principal stress ratio against axial strain" + of_set});
    }
    out.push_back({set_file(set, "paths-st"),
                   [&e, members, set](text::Out& o) { paths(o, e, members, set, Fit::Plane::st); },
                   "Stress paths in the s" + pr + "\xE2\x80\x93t plane" + of_set});
    out.push_back({set_file(set, "paths-pq"),
                   [&e, members, set](text::Out& o) { paths(o, e, members, set, Fit::Plane::pq); },
                   "Stress paths in the p" + pr + "\xE2\x80\x93q plane" + of_set});
    out.push_back({set_file(set, "mohr"), [&e, members, set](text::Out& o) { mohr(o, e, members, set); },
                   "Mohr circles at failure" + of_set});
  }
  return out;
}

std::vector<PictureWriter> test_picture_writers(const Evaluation& e, std::size_t t) {
  const int number = e.tests[t].number;
  std::vector<PictureWriter> out;
  // `series` picks the curve; each picture marks failure and ultimate.
  auto one = [&e, t](const char* ylabel, std::function<std::vector<double>(const results::Series&)> series) {
    return [&e, t, ylabel, series = std::move(series)](text::Out& o) {
      const TestModel& m = e.tests[t];
      const auto& x = m.series.axial_strain_pct;
      const std::vector<double> y = series(m.series);
      // The test's own picture carries its title.
      const std::string& heading = m.titles[0];
      Plot p{"Test " + std::to_string(m.number) + ": " + (heading.empty() ? std::string("(no title)") : heading),
             "Axial strain [%]", ylabel};
      p.from_zero = true;
      const std::string name = test_name(e, t);
      p.curves.push_back({name, tooltip(m), test_style(t), points(x, y, drawn(e, t, x, y))});
      p.legend.push_back({name, tooltip(m), test_style(t)});
      // The report's failure reading, or the one the laboratory chose (the
      // report's peak then named as such).
      const int F = m.failure_reading;
      const results::TestReview* r = e.review_of(m);
      const int K = r != nullptr ? r->failure_reading : 0;
      if (K >= 1 && K <= m.series.size()) {
        p.labelled.push_back({"failure chosen (reading " + std::to_string(K) + ")", {x[K - 1], y[K - 1]}});
        if (F != K && F >= 1 && F <= m.series.size()) p.labelled.push_back({"peak", {x[F - 1], y[F - 1]}});
      } else if (F >= 1 && F <= m.series.size()) {
        p.labelled.push_back({"failure", {x[F - 1], y[F - 1]}});
      }
      const int U = m.ultimate_reading.value_or(0);
      if (U >= 1 && U <= m.series.size()) p.labelled.push_back({"ultimate", {x[U - 1], y[U - 1]}});
      p.svg(o);
    };
  };
  // Δu from the first reading of shearing, as the failure point takes it.
  const std::size_t start = static_cast<std::size_t>(std::max(1, e.at_report_failure[t].shear_start_reading) - 1);
  auto du = [start](const results::Series& s) {
    std::vector<double> d = s.u_kpa;
    for (double& u : d) u -= start < s.u_kpa.size() ? s.u_kpa[start] : 0;
    return d;
  };
  const std::string of_test = ", test " + std::to_string(number);
  out.push_back({test_file(number, "deviator"),
                 one("Deviator stress q [kPa]", [](const results::Series& s) { return s.q_kpa; }),
                 "Deviator stress against axial strain" + of_test});
  // No pore-pressure picture of a test that read none (a drained test
  // without a transducer has the back pressure as its u, not a reading).
  if (e.kinds[t].basis == results::StressBasis::effective && e.tests[t].pore_measured()) {
    out.push_back({test_file(number, "pore-pressure"), one("Pore pressure change \xCE\x94u [kPa]", du),
                   "Change of pore pressure against axial strain" + of_test});
  }
  // No volumetric-strain picture of an undrained test (CU, UU).
  if (e.kinds[t].type == results::TestType::CD) {
    out.push_back({test_file(number, "volume"),
                   one("Volumetric strain, compression + [%]", [](const results::Series& s) { return s.volumetric_strain_pct; }),
                   "Volumetric strain against axial strain" + of_test});
  }
  return out;
}

std::vector<PictureWriter> picture_writers(const results::Results& run) {
  const Evaluation& e = run.evaluation();
  std::vector<PictureWriter> all;
  for (std::size_t t = 0; t < e.tests.size(); ++t) {
    for (PictureWriter& w : test_picture_writers(e, t)) all.push_back(std::move(w));
    // The consolidation, where the logger recorded it; the page draws it in
    // its section of the stages.
    const TestModel& m = e.tests[t];
    for (std::size_t k = 0; k < m.stages.consolidations.size(); ++k) {
      all.push_back({consolidation_svg_name(m, k), [&m, k](text::Out& o) { o.put(consolidation_svg(m, k)); },
                     "Volume change against the square root of time with the root-time construction, test " +
                         std::to_string(m.number) +
                         (m.stages.consolidations.size() > 1 ? ", consolidation stage " + std::to_string(k + 1)
                                                             : std::string())});
    }
  }
  for (PictureWriter& w : set_picture_writers(e)) all.push_back(std::move(w));
  return all;
}

std::vector<Picture> pictures(const results::Results& run) {
  std::vector<Picture> out;
  for (const PictureWriter& w : picture_writers(run)) {
    out.emplace_back(w.name, text::capture([&](std::FILE* f) {
                       text::Out o(f);
                       w.draw(o);
                       return o.flush();
                     }));
  }
  return out;
}

}  // namespace velmor::writers
