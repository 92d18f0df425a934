// index.csv: one table of every test of an archive, one row per test at its
// failure reading, for a spreadsheet or a database to take as it is.
#pragma once

#include <string>

#include "model/run.hpp"

namespace velmor::batch {

// The header line of the table (CR LF ended, like every row).
extern const char* const kIndexHeader;

// The rows of one data file: one per test reduced, status "ok"; when the run
// failed (`error` not empty) one more row with the error as its status.
std::string index_rows(const std::string& data_file, const report::Results& results,
                       const std::string& error);

// A text cell: quoted when it holds a comma, quote or line end (RFC 4180), and
// with a leading single quote when it starts with a character that a
// spreadsheet would take for a formula (= + - @ tab CR).
//   text_cell("a,b") -> "\"a,b\""   text_cell("=1+2") -> "'=1+2"
std::string text_cell(const std::string& s);

}  // namespace velmor::batch
