// The saturation and consolidation stages of a test from the logger's
// exports of them, evaluated by the standards' formulas
// (evaluation/sheet/formulas.hpp) into the model's record of the stages
// (model/stage_record.hpp).
#pragma once

#include <optional>
#include <string>

#include "inputs/export.hpp"
#include "model/consolidated.hpp"
#include "model/stage_record.hpp"
#include "evaluation/sheet/formulas.hpp"

namespace velmor::standards {

// The B checks of a saturation: the pressures are read in holds (two
// readings or more whose cell and back pressure stay within 1 kPa of the
// first of them; the readings of a ramp between holds belong to none); every
// hold whose cell pressure lies more than 1 kPa above that of the hold
// before, the back pressure at the ends of both holds within 1 kPa, is a B
// check with the pore pressures at the ends of the two holds. B_final is
// that of the last check. Where the export records a volume change, that
// from its first reading to its last.
//   holds at cell 300 (u 280) and 350 (u 328.5), back 290 in both: one check, B 0.97
//   cell and back both 50 kPa up: no check (the back pressure moved)
results::SaturationStage saturation(const import::LoggerExport& e);

// The specimen as set up, for the consolidation's end state.
struct SetUp {
  double diameter_mm = 0, height_mm = 0, mass_g = 0, water_content_pct = 0, particle_density_mg_m3 = 0;
};

// The change of the specimen from its set-up over the stages before
// shearing, negative for a decrease: the volume changes add, and so do the
// height changes, each stage's measured where its export records the axial
// displacement, else the isotropic third of its volumetric strain
// (model/consolidated.hpp). While no stage measured its height the whole
// change is isotropic.
//   saturation −0.6 cm³ (no displacement), consolidation −2.4 cm³ and
//   −0.5 mm: ΔV −3.0 cm³, ΔH −0.5 − 76 · 0.6 / (3 · 86.193) = −0.6763 mm
struct SpecimenChange {
  double volume_cm3 = 0, height_mm = 0;
  bool height_measured = false;
  void add(const SetUp& sp, double volume_change_cm3, const std::optional<double>& height_change_mm);
  // The specimen after the changes added.
  results::Consolidated state(const SetUp& sp) const;
};

// What the stages before a consolidation stage left it: the effective
// stress its increment starts from (none: its own first reading, cell
// pressure less pore pressure) and the specimen's change since the set-up.
struct Before {
  std::optional<double> sigma_eff_kpa;
  SpecimenChange change;
};

// The height change an export records, −(last − first) of the axial
// displacement; none where it has no displacement channel.
std::optional<double> height_change(const import::LoggerExport& e);

// A consolidation stage: the volume change against √t from its first
// reading, the root-time construction (the least-squares line through the
// early readings, those up to half the final volume change, and the
// horizontal line through the final reading; √t100 where they meet), c_v
// with the drainage's λ, m_v from its own volumetric strain (of the specimen
// at its start) over its increment of effective stress, from that `before`
// left (else its first reading) to its end (cell pressure less the pore
// pressure, or the back pressure without one), and the specimen at its end:
// `before`'s change with its own measured volume change and, where the
// export has it, axial displacement (the water content as that of a
// saturated specimen that gave up the water of its volume change).
// `before`, where given, is moved on to the end of this stage.
// No t100 (`no_t100` says why) when the volume hardly changed, fewer than
// three early readings, or the construction's t100 after the last reading.
results::ConsolidationStage consolidation(const import::LoggerExport& e, const SetUp& specimen,
                                          std::optional<Drainage> drainage, const char* drainage_name,
                                          Before* before);

// The rate the standard derives from t100 for a shearing that failed at
// `strain_failure_pct`, into `c` (time to failure and rate, or why none).
// A failure reading the laboratory chooses later gives the rate again at
// its strain (results::rate_from_t100_at, on its review).
void rate_from_t100(results::ConsolidationStage& c, std::optional<Drainage> drainage, bool drained,
                    double strain_failure_pct);

}  // namespace velmor::standards
