// The stages of a consolidated test before its shearing, as the logger's
// exports record them and the standards evaluate them (evaluation/sheet/stages.hpp):
// the B checks of saturation and the consolidation with its root-time
// construction, coefficients and the specimen it leaves for the shearing.
// SI units as a test report gives them, double precision.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmor::results {

// BS 1377-8:1990 (5.4 and 6.2) and ISO 17892-9 ask a B value of 0.95 at
// least before consolidation, and 95 % dissipation of the excess pore
// pressure at the end of consolidation.
inline constexpr double kBRequired = 0.95;
inline constexpr double kDissipationRequiredPct = 95;

// One B check: an increment of cell pressure with the back pressure held,
// the pore pressure read at the end of the hold before it and of its own.
//   cell 300 -> 350 kPa, u 280.0 -> 328.5 kPa: B = 48.5 / 50 = 0.97
struct BCheck {
  int line = 0;                   // the export's line of the reading that ends the hold
  double time_min = 0;            // of that reading, from the first of the stage
  double cell_before_kpa = 0, cell_after_kpa = 0;
  double u_before_kpa = 0, u_after_kpa = 0;
  double back_kpa = 0;
  double B = 0;                   // Δu / Δσ_cell, to 2 decimals as reported
};

struct SaturationStage {
  std::vector<BCheck> steps;
  std::optional<double> B_final;  // of the last check; none without one
  double cell_end_kpa = 0, back_end_kpa = 0, u_end_kpa = 0;  // at the last reading
  double duration_min = 0;
  // From the first reading to the last, where the export records a volume
  // change (negative for a decrease); it counts into the specimen the
  // consolidation and the shearing start from.
  std::optional<double> volume_change_cm3;
};

// The root-time construction: the straight line ΔV = a + b √t through the
// early readings, and the horizontal line of the end of consolidation
// ΔV_100; they meet at √t100. Volume change in cm³ from the first reading of
// the stage (negative for water out), t in minutes.
struct RootTimeLine {
  double intercept_cm3 = 0, slope_cm3_per_root_min = 0;
  double end_cm3 = 0;
  int readings = 0;  // the early readings the line is fitted through
};

// One stage of consolidation. Its own readings give its root-time
// construction, c_v, and m_v over its own increment of effective stress; its
// end state is that of the specimen after every stage before shearing up to
// its end (saturation and the consolidation stages before it included).
struct ConsolidationStage {
  std::string drainage;  // "both ends"...; empty: not given
  std::optional<double> lambda;  // the drainage's factor of c_v
  // The readings as drawn: time from the first of the stage, volume change
  // from it (cm³, negative for water out).
  std::vector<double> time_min, volume_change_cm3;
  double cell_kpa = 0, back_kpa = 0;    // at the end of the stage
  double sigma_eff_start_kpa = 0, sigma_eff_end_kpa = 0;
  double volume_change_cm3_total = 0;   // ΔV of the whole stage (this stage's alone)
  std::optional<double> height_change_mm;  // from the axial displacement, where the export has it
  // The share of the excess pore pressure dissipated at the last reading:
  // 100 (u_max − u_end) / (u_max − u_back), u_max the highest pore pressure
  // of the stage (just after the cell pressure was raised), u_back the back
  // pressure at the end; empty without a pore-pressure channel. 100 where
  // the excess never exceeded 1 kPa.
  //   u 300 -> 380 (peak) -> 302 kPa, back 300: 97.5 %
  std::optional<double> dissipation_pct;
  std::optional<RootTimeLine> line;
  std::optional<double> t100_min, cv_m2_per_year, mv_m2_per_MN;
  std::string no_t100;  // why there is no t100 (the readings do not allow the construction)
  // The specimen at the end of the stage; that of the last stage is the one
  // the shearing starts from. The strains are from the specimen as set up.
  double height_mm = 0, diameter_mm = 0, area_mm2 = 0, volume_cm3 = 0;
  double void_ratio = 0, water_content_pct = 0;
  double axial_strain_pct = 0, volumetric_strain_pct = 0;
  // The rate of axial strain the standard derives from t100 (the time to
  // failure F·t100 and the axial strain at failure), beside the rate used;
  // of the last stage only, the one the shearing follows.
  std::optional<double> time_to_failure_min, rate_from_t100_pct_h;
  std::string no_rate;  // why there is none
};

struct Stages {
  std::optional<SaturationStage> saturation;
  // In the order they were run; empty without a consolidation export. The
  // shearing starts from the end state of the last.
  std::vector<ConsolidationStage> consolidations;
};

}  // namespace velmor::results
