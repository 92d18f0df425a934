// The run of one data file with the names given: the connection of the data
// file (unit 5, must exist) and the report file (unit 6, created new unless
// --overwrite), the run itself and every output beside the report, all
// checked first (output/plan.hpp) and written when the run ends.
#pragma once

#include <cstdio>
#include <string>

#include "control/outputs.hpp"
#include "model/run.hpp"

namespace velmor::control {

// No banner, no prompts. With `overwrite` an existing report file and
// existing side outputs are replaced, each atomically; no output may be the
// data file or share a path with another (output/plan.hpp).
int run_batch(const std::string& data_name, const std::string& report_name, bool overwrite,
              const Outputs& outputs, std::FILE* err);

// The run of one data file with the names given, as run_batch. When `results`
// is given, every test reduced (and a run-ending error) is also kept there.
// Keeps no state between calls: runs of different files may go on in
// parallel threads.
int run_file(const std::string& data_name, const std::string& report_name, bool overwrite,
             const Outputs& outputs, std::FILE* err, results::Results* results = nullptr);

// The same with the 12-character name fields as the run header prints them
// (`in_field`, `out_field`) beside the names of the files.
int run_files(const std::string& in_field, const std::string& in_name, const std::string& out_field,
              const std::string& out_name, bool overwrite, const Outputs& outputs, std::FILE* err,
              results::Results* kept = nullptr);

}  // namespace velmor::control
