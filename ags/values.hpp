// The values of the AGS4 file taken from the results model, in the units of
// its headings: per test the failure point at the first chosen criterion
// (the one the JSON document lists first) with the specimen and the
// corrections at that point, per data set c' and phi' of the s'-t fit with
// intercept at that criterion. The writer's own step (ags/writer.hpp).
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "model/run.hpp"

namespace velmor::ags {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// One test at failure. A value that is not finite is written as an empty field.
struct TestValues {
  // The laboratory's review of the test in words (a chosen failure reading,
  // left out of the envelopes), added to its remark; empty: none.
  std::string review;
  int number = 0;  // test number: TRET_TESN / TRIT_TESN and the N of [test.N]
  int set = 1;     // data set: TREG / TRIG row and the default specimen reference
  float diameter_mm = kNone, length_mm = kNone;
  float water_initial_pct = kNone, water_final_pct = kNone;
  float bulk_density = kNone, dry_density = kNone;  // Mg/m3
  float void_ratio = kNone, saturation_pct = kNone;  // initial
  float cell_kPa = kNone;                           // total cell pressure during shear
  float pore_start_kPa = kNone;                     // pore pressure at the start of shear
  float consolidation_kPa = kNone;                  // effective stress at the start of shear
  // Strains of consolidation, positive in compression.
  float consolidation_axial_pct = kNone, consolidation_volumetric_pct = kNone;
  float rate_pct_h = kNone;                         // rate of axial strain in shear
  float strain_pct = kNone, deviator_kPa = kNone, pore_failure_kPa = kNone;
  float volumetric_pct = kNone;                     // at failure, drained tests only
  float membrane_kPa = kNone, filter_kPa = kNone;   // corrections at failure
  float cu_kPa = kNone;                             // half the deviator stress at failure, undrained only
  // Secant modulus at half the peak deviator stress and the strain there.
  float e50_MPa = kNone, strain50_pct = kNone;
  // The stages before shearing, where the logger recorded them: the final B
  // value, the back pressure at the end of consolidation, and in words the
  // saturation, the consolidation (drainage, t100, c_v, m_v) and the drainage
  // boundary.
  float b_value = kNone, back_kPa = kNone;
  std::string saturation, consolidation, drainage;
  // The kind of test: total-stress tests go to TRIG and TRIT, the others to
  // TREG and TRET; `type` is the test type code written when the sheet
  // declares none.
  bool total_stress = false;
  std::string type = "CIUC";
  std::array<std::string, 3> title;  // the test's title lines, decoded to UTF-8
};

// The strength parameters of a data set: c' and phi' of the s'-t fit with
// intercept at the failure criterion named (deviator, ratio, strain=X).
struct SetValues {
  int set = 1;
  float cohesion_kPa = kNone, phi_deg = kNone;
  std::string criterion;
};

struct Export {
  std::vector<TestValues> tests;
  std::vector<SetValues> sets;
  std::string method;  // the standard the tests and their evaluation follow: TREG_METH, TRIG_METH
};

Export from_model(const results::Results& run);

}  // namespace velmor::ags
