// Fills the values of the AGS4 export from the results model: per test the
// failure point at the first chosen criterion (the one the JSON document
// lists first) with the specimen and the corrections at that point, per data
// set c' and phi' of the s'-t fit with intercept at that criterion.
#pragma once

#include "ags/writer.hpp"
#include "model/run.hpp"

namespace velmor::ags {

Export from_model(const results::Results& run);

}  // namespace velmor::ags
