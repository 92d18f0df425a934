// A run as the operator starts it: the console dialogue (banner, warning, two
// prompts, two file names) or the names given on the command line, the
// connection of the data file (unit 5, must exist) and the report file
// (unit 6, created new, never overwritten), and the run itself. The report
// and the side outputs are kept in memory during the run and written when it
// ends, all checked first (output/plan.hpp).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "control/outputs.hpp"
#include "model/run.hpp"

namespace velmor::control {

// Results for other tools besides the report (JSON, CSV, SVG, HTML).


// The interactive run: dialogue on `out`, names read from `in`, run-ending
// messages on `err`. Returns the exit status (0 normal end, 1 error).
int run_dialogue(std::FILE* in, std::FILE* out, std::FILE* err, const Outputs& outputs = {});

// The same run with the names given: no banner, no prompts. With `overwrite`
// an existing report file and existing side outputs are replaced, each
// atomically; no output may be the data file or share a path with another
// (output/plan.hpp).
int run_batch(const std::string& data_name, const std::string& report_name, bool overwrite,
              const Outputs& outputs, std::FILE* err);

// The run of one data file with the names given, as run_batch. When `results`
// is given, every test reduced (and a run-ending error) is also kept there.
// Keeps no state between calls: runs of different files may go on in
// parallel threads.
int run_file(const std::string& data_name, const std::string& report_name, bool overwrite,
             const Outputs& outputs, std::FILE* err, results::Results* results = nullptr);

// Checks data files without writing a report: the problems of every file on
// `out` (the first 20, or with `all` every one), then a summary line per file.
// Returns 0 when all are clean, 1 when any has errors (or cannot be read), 3
// when there are warnings only.
int run_check(const std::vector<std::string>& names, std::FILE* out, std::FILE* err,
              bool all = false);

// The 12-character name field of the dialogue: the first 12 characters of the
// typed line, blank-padded; the file name is that field without leading and
// trailing blanks.
//   name_field("  demo.dat") -> "  demo.dat  "   file_name("  demo.dat  ") -> "demo.dat"
std::string name_field(const std::string& typed);
std::string file_name(const std::string& field);

}  // namespace velmor::control
