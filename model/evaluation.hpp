// The interpretation of a run: the failure point of every test at every
// criterion and the strength fits per data set and for all tests, made once
// from the results model and read by every writer.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/criteria.hpp"
#include "model/fits.hpp"
#include "model/kind.hpp"
#include "model/model.hpp"
#include "model/review.hpp"

namespace velmor::results {

// The criteria named, parsed; names that are not criteria are left out, a
// repeated name counts once; none at all gives `deviator`.
std::vector<Criterion> criteria_from(const std::vector<std::string>& names);

// The failure points of each data set at one criterion, `failures[t]` being
// that of `tests[t]`; a test without a point is left out (its set stays, with
// fewer points).
std::map<int, std::vector<Point>> set_points(std::span<const TestModel> tests,
                                             const std::vector<FailurePoint>& failures);

// The kind of a test read from its readings, where nothing is declared: the
// one rule for both ways in.
//   - drained (CD) only where the volume changed while shearing (|ε_v| of
//     kVolumeChangedPct or more at a reading from the first of shearing to
//     failure) and the pore pressure stayed where it stood at the start of
//     shearing (|Δu_f| at most kDrainedPoreShare of q_f; without a pore
//     transducer the drainage is taken to hold it at the back pressure);
//   - otherwise, without a pore pressure recorded, total stresses (UU);
//   - otherwise undrained (CU): never drained for a test that recorded no
//     volume change while shearing.
//   ε_v 1.2 %, u 300 -> 301 kPa at q_f 300 kPa     -> CD
//   ε_v 0, u 300 -> 303 kPa at q_f 300 kPa         -> CU
//   ε_v 1.2 %, u 300 -> 550 kPa at q_f 300 kPa     -> CU (and flagged)
//   ε_v 0, no pore pressure                        -> UU, total stresses
inline constexpr double kVolumeChangedPct = 0.1;
inline constexpr double kDrainedPoreShare = 0.05;
KindStatement infer_kind(const TestModel& test);

// The kind of a test: the report sheet's declaration (`typed`), else the one
// its way in settled (TestModel::kind), else infer_kind.
KindStatement kind_of(const TestModel& test, const std::optional<TestKind>& typed);

// Test-level flags: what the readings contradict or what falls short of the
// standards, each with its words for the page.
inline constexpr const char* kDrainedButPorePressureChanged = "drained_but_pore_pressure_changed";
inline constexpr const char* kUndrainedButVolumeChanged = "undrained_but_volume_changed";
inline constexpr const char* kConsolidationIncomplete = "consolidation_incomplete";
inline constexpr const char* kVolumeIncreasedInConsolidation = "volume_increased_in_consolidation";
inline constexpr const char* kBBelow = "B_below_0.95";
struct TestFlag {
  std::string code;   // one of the above
  std::string words;  // "B 0.94 at the end of saturation, below 0.95"
  // The flag concerns the stages before shearing (B, consolidation): it
  // shows beside the adopted result of the tests it belongs to.
  bool stage = false;
};
// The flags of one test of kind `kind` with its failure point `at_failure`.
std::vector<TestFlag> test_flags(const TestModel& test, const TestKind& kind, const FailurePoint& at_failure);


// The one result a laboratory states for a group of tests, and why there is
// none when there is not.
//   effective: the s′–t line with an intercept, from three tests or more,
//     with c′ ≥ 0 and 0° ≤ φ′ ≤ 50°; where that line gives c′ < 0, the line
//     through the origin (c′ = 0), as practice has it (`negative_c_kpa`
//     keeps the intercept's c′ that was set aside);
//   total: the mean undrained shear strength c_u = q_f / 2 of its tests
//     (φ_u taken as 0), beside the total-stress line among the other fits.
//   points (100, 60) (200, 118) (300, 175) in s′–t: intercept a = 2.67 kPa,
//     sin φ′ = 0.575 -> c′ 3.3 kPa, φ′ 35.1°, adopted as fitted
//   points (100, 50) (200, 112) (300, 170) in s′–t: c′ = −11.7 kPa from the
//     intercept -> adopted through the origin, c′ 0, φ′ 34.1°, R² 0.9991
struct Adopted {
  Fit::Plane plane = Fit::Plane::st;
  bool through_origin = false;
  double c_kpa = 0, phi_deg = 0;
  int n = 0;
  std::optional<double> r2;
  std::optional<double> negative_c_kpa;
};

struct Evaluation {
  std::vector<Criterion> criteria;
  std::span<const TestModel> tests;                 // the model's tests, which must outlive this
  std::vector<std::vector<FailurePoint>> failures;  // [criterion][test]
  // Each test at the report's own failure reading (the deviator criterion),
  // whatever criteria were chosen: the row of a table of many tests.
  std::vector<FailurePoint> at_report_failure;
  std::vector<TestKind> kinds;  // of each test
  std::vector<KindStatement> kind_statements;  // the same, declared or inferred, with its words
  std::vector<std::vector<TestFlag>> flags;    // of each test
  // The laboratory's review, by test number: a chosen failure reading is the
  // failure point at every criterion; an excluded test keeps its points but
  // leaves every envelope and the adopted result.
  Review review;
  const TestReview* review_of(const TestModel& test) const;
  // Tests of one basis at one criterion: a data set, or all tests. Two bases
  // are never pooled.
  struct Group {
    std::size_t criterion = 0;  // index into `criteria`
    int data_set = 0;           // 0: all tests
    StressBasis basis = StressBasis::effective;
    // s′–t, s′–t origin, p′–q, p′–q origin; total stresses without the
    // two lines through the origin.
    std::vector<Fit> fits;
    // At the first criterion only; empty with `reason` when it cannot stand.
    std::optional<Adopted> adopted;
    std::string reason;
  };
  std::vector<Group> groups;  // per criterion: each data set, then all; effective before total
};
// `typed`: the kinds the laboratory gave, by test number; `review`: its
// choices (model/review.hpp).
Evaluation evaluate(std::span<const TestModel> tests, const std::vector<std::string>& criteria,
                    const std::map<int, TestKind>& typed = {}, const Review& review = {});

}  // namespace velmor::results
