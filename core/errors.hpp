// Run-ending errors. A run that meets one stops with one message on the error
// stream and exit status 1; everything already written to the report stays.
// Outputs that are refused before a run (output/plan.hpp) end it with codes
// 11-16; 15 (an output is the data file) and 16 (two outputs on one path)
// are slips of the command line and give exit status 2.
//
// The message is a diagnostic (core/diagnostic.hpp) with the error's number;
// an error from a line of the data file is placed at it and shows the field
// on a second line:
//   velmor3: error (10): file not found, unit 5, file demo.dat
//   demo.dat:14:9: error (21): input conversion error, unit 5, file demo.dat
//     line 14, columns 9-16: "1.2x"
#pragma once

#include <string>

#include "core/diagnostic.hpp"

namespace velmor {

enum class ErrorCode : int {
  file_not_found = 10,
  cannot_overwrite = 11,
  permission_denied = 12,
  open_failed = 13,
  no_file_name = 14,
  output_is_data = 15,
  outputs_collide = 16,
  end_of_file = 20,
  conversion = 21,
  free_format = 22,
  write_failed = 30,
};

class RunError : public InputError {
 public:
  // An error of the run as a whole (a file that cannot be opened or written).
  RunError(ErrorCode code, std::string text, std::string detail = {})
      : InputError(Diagnostic{{}, 0, 0, 0, {}, Severity::error, static_cast<int>(code), std::move(text),
                              std::move(detail)}) {}
  // An error at a place of the data file.
  explicit RunError(Diagnostic d) : InputError(std::move(d)) {}
  ErrorCode code() const { return static_cast<ErrorCode>(diagnostic().code); }
  // The error's own words, without the place ("input conversion error, unit 5, file x.dat").
  const std::string& text() const { return diagnostic().text; }
  // The lines under the message (the field of the data file), or empty.
  const std::string& detail() const { return diagnostic().detail; }
};

}  // namespace velmor
