// What the AGS4 writer refuses before it makes a row, each as an InputError
// whose text the caller puts after the file's name ("r.ags: error: not
// written: ..."): a file that would pass for the laboratory's complete issue
// without being one, or that could not hold its tests consistently.
#pragma once

#include <vector>

#include "ags/specimens.hpp"
#include "ags/values.hpp"
#include "model/run.hpp"

namespace velmor::ags {

// A run that ended before every test was reduced.
void check_complete(const results::Results& run);

// The values every file needs: PROJ_ID, TRAN_RECV, LOCA_ID, SAMP_REF,
// SAMP_TOP and SAMP_TYPE, named by the sheet's key ("LOCA_ID: [location] id
// is required").
void check_required(const results::Identification& id);

// A file of no test, and a sheet entry for a test the run does not have.
void check_tests(const results::Identification& id, const Export& values);

// One specimen row has one data set, one description, one preparation and
// one type, and a test once; the first test that would give its row a second
// is refused, naming the sheet's remedy:
//   "test 2: specimen 1 of sample U12 at BH07 would have data sets 1 and 2;
//    give the test its own specimen_ref in [test.2]"
void check_specimens(const std::vector<KeyedTest>& tests);

}  // namespace velmor::ags
