// Failure points read from other files, for envelopes across runs: CSV tables
// with the columns sigma3_kpa and sigma1_kpa (other columns ignored) and the
// JSON documents of earlier runs (every test with a point at the chosen
// criterion). Files of earlier versions, whose columns and keys were
// sigma3_eff_kpa and sigma1_eff_kpa, are read alike. Text in, points out: the
// caller reads the files.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.hpp"
#include "model/fits.hpp"

namespace velmor::results {


// RFC 4180 fields (commas, quotes doubled inside quoted fields, CR LF or
// LF line ends, a line break inside quotes belongs to the field); the first
// record names the columns; blank lines are skipped.
std::vector<Point> points_from_csv(std::string_view text, const std::string& file);

// interpretation.tests[*].failure[criterion] of a results document; a test
// without a point there (null stresses) is left out, and so is one the
// laboratory's review left out of the envelopes (`review.excluded`; in a CSV
// table, the column `excluded` true). A criterion the document lacks is
// taken from the series, at the failure reading the review chose if any.
std::vector<Point> points_from_json(std::string_view text, const std::string& file, const std::string& criterion);

// JSON when the first character that is not blank is '{', CSV otherwise.
std::vector<Point> read_points(std::string_view text, const std::string& file, const std::string& criterion);

}  // namespace velmor::results
