// A run as the operator starts it at the console: banner, warning, two
// prompts and two typed file names, then the run of control/run.hpp.
#pragma once

#include <cstdio>
#include <string>

#include "control/outputs.hpp"

namespace velmor::control {

// The interactive run: dialogue on `out`, names read from `in`, run-ending
// messages on `err`. Returns the exit status (0 normal end, 1 error).
int run_dialogue(std::FILE* in, std::FILE* out, std::FILE* err, const Outputs& outputs = {});

// The 12-character name field of the dialogue: the first 12 characters of the
// typed line, blank-padded; the file name is that field without leading and
// trailing blanks.
//   name_field("  demo.dat") -> "  demo.dat  "   file_name("  demo.dat  ") -> "demo.dat"
std::string name_field(const std::string& typed);
std::string file_name(const std::string& field);

}  // namespace velmor::control
