// Failure criteria: which state of a test counts as its failure.
//   deviator   the report's own failure reading (largest deviator stress)
//   ratio      the largest effective principal stress ratio σ1′/σ3′ over the
//              readings with σ3′ > 0
//   strain=X   the state at X % axial strain, interpolated linearly
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.hpp"

namespace velmor::results {

struct Criterion {
  enum class Kind { deviator, ratio, strain };
  Kind kind = Kind::deviator;
  double strain_pct = 0;  // strain=X only
  std::string name;       // as given: "deviator", "ratio", "strain=15"
};

// nullopt for a name that is none of the above (X must be a finite number
// of at least 0).
std::optional<Criterion> parse_criterion(std::string_view name);

// Flags of a failure point.
inline constexpr const char* kNoReadings = "no_readings";
inline constexpr const char* kNoPositiveSigma3 = "no_positive_sigma3";
inline constexpr const char* kPeakAtLastReading = "peak_at_last_reading";
inline constexpr const char* kEndedBeforeStrain = "ended_before_strain";
inline constexpr const char* kBeforeFirstReading = "before_first_reading";
inline constexpr const char* kSigma3NotPositive = "sigma3_not_positive";
inline constexpr const char* kNoPorePressure = "no_pore_pressure";
// The ratio σ1/σ3 of total stresses says nothing of the soil's strength.
inline constexpr const char* kRatioNeedsEffective = "ratio_needs_effective_stresses";
// No time to failure or rate of strain: the readings carry no times that
// advance over shearing, or failure is at its first reading.
inline constexpr const char* kNoShearingTimes = "no_shearing_times";
inline constexpr const char* kFailureAtStartOfShear = "failure_at_start_of_shear";
// The laboratory chose this reading as the failure (model/review.hpp).
inline constexpr const char* kChosenByLaboratory = "chosen_by_laboratory";

// A test's state at failure. Values that cannot be formed (a ratio with
// σ3′ = 0, A_f with q = 0) are not finite; `defined` is false when the test
// has no point at all.
struct FailurePoint {
  bool defined = false;
  int reading = 0;  // 0 when interpolated between two readings
  double axial_strain_pct = 0, volumetric_strain_pct = 0, sigma3_eff_kpa = 0, sigma1_eff_kpa = 0, q_kpa = 0,
         p_eff_kpa = 0, s_eff_kpa = 0, t_kpa = 0, u_kpa = 0, du_kpa = 0, A_f = 0, ratio = 0;
  double membrane_kpa = 0, filter_kpa = 0;  // the corrections taken off q
  std::optional<double> cu_kpa;  // tests without pore pressures only
  // Shearing up to this point (model/shearing.hpp): its first reading, the
  // time from it and the rate of axial strain; empty when the readings do
  // not give them (a flag says why).
  int shear_start_reading = 0;
  std::optional<double> time_to_failure_h, rate_of_strain_pct_h;
  // The secant modulus at half the deviator stress of this point, E50 =
  // (q_f / 2) / ε50, and ε50, the axial strain where q first reaches q_f / 2
  // (interpolated between readings); empty when q_f ≤ 0 or q reaches q_f / 2
  // at zero strain. For the deviator criterion q_f is the largest q.
  //   q 0, 40, 60, 100 kPa at 0, 0.5, 1.5, 3 %: ε50 1.0 %, E50 5.0 MPa
  std::optional<double> e50_mpa, strain50_pct;
  std::vector<std::string> flags;
};

FailurePoint failure_point(const TestModel& test, const Criterion& c);

// The failure reading of the deviator criterion, the peak: the first reading
// (from 1) of the largest deviator stress, 0 when no q is a number. Every way
// in takes its TestModel::failure_reading by this rule; the data file's
// report counts the same peak in its own single-precision half deviator
// (IFAIL), which the model keeps as it printed it.
//   q 0, 80, 160, 160, 120 -> 3;  q NaN, 10, 5 -> 2;  q NaN -> 0
int peak_deviator_reading(const Series& s);

// The state at a reading the laboratory chose (from 1, within the test),
// flagged kChosenByLaboratory.
FailurePoint chosen_failure_point(const TestModel& test, int reading);

}  // namespace velmor::results
