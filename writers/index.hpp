// index.csv: one table of every test of an archive, one row per test at its
// failure reading, for a spreadsheet or a database to take as it is.
#pragma once

#include <string>

#include "model/run.hpp"

namespace velmor::writers {

// The header line of the table (CR LF ended, like every row).
extern const char* const kIndexHeader;

// The rows of one data file: one per test reduced, status "ok", with the
// values of the test at the report's failure reading as every other output
// gives them (the same floats, the same text); when the run failed (`error`
// not empty) one more row with the error as its status.
std::string index_rows(const std::string& data_file, const results::Results& run, const std::string& error);

}  // namespace velmor::writers
