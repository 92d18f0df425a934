// Fills the values of the AGS4 export from the results model: per test the
// failure point at the first chosen criterion (the one the JSON document
// lists first), per data set c' and phi' of the model's s'-t fit with
// intercept at that criterion. The specimen's size, water contents and
// densities, the pore pressure at the start of shear and the corrections at
// failure are not in the model; they come from the test's own state and
// readings.
#pragma once

#include <string>
#include <vector>

#include "ags/writer.hpp"
#include "model/run.hpp"

namespace velmor::ags {

// `criteria` as named on the command line (none: deviator).
Export from_model(const std::vector<report::TestRecord>& tests, const std::vector<std::string>& criteria);

}  // namespace velmor::ags
