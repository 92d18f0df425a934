// The test method a test report states for tests evaluated from a logger's
// exports: the one standard followed and, as deviations from it, every
// formula applied that comes from another standard.
#pragma once

#include <span>
#include <string>

#include "model/model.hpp"

namespace velmor::standards {

// `followed`: the standard the laboratory names (the report sheet's
// `standard`); empty: the standard of the tests' kinds, ISO 17892-8 for
// UU tests and ISO 17892-9 for consolidated ones.
//   CU tests with a membrane and a consolidation stage, nothing named:
//     "ISO 17892-9:2018 ...; formulas from other standards: membrane
//     correction after ASTM D4767; coefficient of consolidation c_v and time
//     to failure from t100 after BS 1377-8:1990"
//   the same, "BS 1377-8:1990" named: "BS 1377-8:1990; formulas from other
//     standards: membrane correction after ASTM D4767"
std::string method_statement(std::span<const results::TestModel> tests, const std::string& followed);

}  // namespace velmor::standards
