// `velmor3 evaluate SHEET [--json FILE] [--csv DIR] [--plots DIR] [--html FILE]
// [--ags FILE] [--info FILE] [--criterion C]... [--overwrite]`: the outputs of
// a run from a test sheet and the logger's export of each test, evaluated by
// the standards' formulas in SI units (evaluation/sheet/), without a data file and
// without the fixed-column report.
#pragma once

#include <cstdio>
#include <string>

#include "control/outputs.hpp"
#include "output/plan.hpp"

namespace velmor::control {

// Reads the sheet and every export it names, evaluates each test and writes
// the outputs named (never over the sheet, an export or the INFO file, never
// over an existing file without `overwrite`, all or none). Returns 0; 1 with
// a message on `err` when a file cannot be read or holds bad input, or an
// output cannot be written; 2 when no output is named or an output would be
// one of the files read. With `kept`, the evaluated tests are left there (a
// batch sums them up in its index).
int run_evaluate(const std::string& sheet, const Outputs& outputs, bool overwrite, std::FILE* out, std::FILE* err,
                 results::Results* kept = nullptr);

// The files an evaluation of the sheet reads, which no output may replace:
// the sheet, the export of every stage of every test, the INFO file (`info`,
// empty: none). A sheet that cannot be read or is refused gives only itself
// and the INFO file: its evaluation says why it stops before any output.
std::vector<output::Input> sheet_inputs(const std::string& sheet, const std::string& info);

}  // namespace velmor::control
