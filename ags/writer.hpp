// The AGS4 file (edition 4.1.1) of the triaxial tests of a run: PROJ, TRAN,
// UNIT, TYPE, ABBR, LOCA, SAMP, then TREG and TRET for the effective-stress
// tests and TRIG and TRIT for the total-stress tests. It reads the results
// model alone: the values of the tests and their identification, which the
// report sheet put there. The text is built without I/O.
#pragma once

#include <string>

#include "model/run.hpp"

namespace velmor::ags {

// The file text, CR LF line ends. `today` (yyyy-mm-dd) stands in for a
// transfer date the sheet leaves out. Throws InputError, its text to follow
// "not written: ", for a run that ended before every test was reduced (a
// partial file would pass for the laboratory's complete issue), a required
// value the sheet does not give, and tests the file cannot hold
// consistently (ags/checks.hpp).
std::string write_ags(const results::Results& run, const std::string& today);

}  // namespace velmor::ags
