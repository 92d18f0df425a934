// `velmor3 import SHEET -o DATAFILE [--overwrite]`: a data file written from a
// test sheet and the logger exports of its tests.
#pragma once

#include <cstdio>
#include <string>

namespace velmor::control {

// Reads the sheet and every export it names, writes the data file (never over
// the sheet or an export, never over an existing file without `overwrite`,
// whole or not at all). Returns 0; 1 with a message on `err` when a file
// cannot be read or holds bad input, or the data file cannot be written; 2
// when the data file would be one of the files read.
int run_import(const std::string& sheet, const std::string& data_file, bool overwrite, std::FILE* out,
               std::FILE* err);

}  // namespace velmor::control
