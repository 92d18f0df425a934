// One diagnostic for every input and every output: a place (file, line,
// columns), what was there, and what is wrong with it. Every reader raises
// it, and one renderer writes it in the form editors and terminals know:
//
//   sheet.toml:5:10: error: [[test]] 1: mass_g must be a number, not a text
//   demo.dat:14:9: error (21): input conversion error, unit 5, file demo.dat
//     line 14, columns 9-16: "    1.2x" (PRCNEW, short-form specimen record, field 2)
//   velmor3: error (10): file not found, unit 5, file nothere.dat
//
// A part of the place that is not known is left out ("sheet.toml: error: ..."
// for the file as a whole); a message with no file names the program. The
// data file's run-ending errors keep their number in parentheses after the
// severity, as the report's readers know them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmor {

enum class Severity { error, warning, note };

struct Diagnostic {
  std::string file;              // as the user named it; empty: no file
  std::size_t line = 0;          // from 1; 0: the file as a whole
  std::size_t column = 0;        // from 1, in bytes; 0: the line as a whole
  std::size_t last_column = 0;   // last column of the field; 0: one column
  std::string field;             // the key, heading or field the text is about
  Severity severity = Severity::error;
  int code = 0;                  // the data file's error number; 0: none
  std::string text;
  std::string detail;            // lines shown under the message, or empty
};

// "error", "warning", "note".
const char* severity_word(Severity s);

// "FILE:LINE:COL", "FILE:LINE", "FILE", or "velmor3" without a file.
std::string place(const Diagnostic& d);

// The first line without its line end:
//   {"s.toml", 5, 10, ..., "mass_g must be ..."} -> "s.toml:5:10: error: mass_g must be ..."
//   {"", 0, 0, ..., code 10, "file not found, ..."} -> "velmor3: error (10): file not found, ..."
std::string headline(const Diagnostic& d);

// The whole diagnostic for the terminal: the headline and the detail lines,
// each ending in a line feed.
std::string render(const Diagnostic& d);

// Writes the diagnostic to `stream` (render), and keeps the first error for
// the Kept of this thread, where one is open: the batch runs each file with
// one, and its index and summary take the diagnostic itself.
void emit(std::FILE* stream, const Diagnostic& d);

// The first error reported on this thread while it is open.
class Kept {
 public:
  Kept();
  ~Kept();
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  const std::optional<Diagnostic>& first_error() const { return first_; }
  void keep(const Diagnostic& d);

 private:
  std::optional<Diagnostic> first_;
  Kept* outer_;
};

// An input (or an output) that cannot be taken: raised by every reader and
// by the check of the outputs; what() is the headline.
class InputError : public std::runtime_error {
 public:
  explicit InputError(Diagnostic d) : std::runtime_error(headline(d)), d_(std::move(d)) {}
  InputError(std::string file, std::size_t line, std::size_t column, std::string text)
      : InputError(Diagnostic{std::move(file), line, column, 0, {}, Severity::error, 0, std::move(text), {}}) {}
  const Diagnostic& diagnostic() const { return d_; }
  // The whole text for the terminal (render).
  std::string message() const { return render(d_); }

 private:
  Diagnostic d_;
};

}  // namespace velmor
