// The saturation and consolidation of a test (model/stage_record.hpp) as the AGS4
// file gives them: TRET_BVAL, TRET_SAT, TRET_CONS, TRET_BACK and TRET_DRN.
#pragma once

#include "ags/values.hpp"
#include "model/model.hpp"

namespace velmor::ags {

// Fills the stage fields of `v` from the test's record; leaves them empty
// for a test without.
//   B checks 0.62, 0.97 -> TRET_BVAL 0.97, TRET_SAT "Cell pressure increments with the back pressure held;
//   2 B checks, final B 0.97"
void stage_values(const results::TestModel& m, TestValues& v);

}  // namespace velmor::ags
