// A JSON document written as it is produced, straight into a stream, laid
// out as the document has always been: two blanks of indentation per level,
// `"key": value`, empty arrays and objects as [] and {}. Nothing of the
// document is held in memory but the nesting and the 64 KiB buffer of a
// text::Out, handed to the stream in one call each time it fills and when
// the writer is flushed or destroyed.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

#include "text/out.hpp"

namespace velmor::text {

class JsonWriter {
 public:
  explicit JsonWriter(std::FILE* out) : out_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);
  // Text made valid UTF-8 first; quote, backslash and control characters
  // escaped (\b \f \n \r \t, the rest as \u00XX), everything else as it is.
  void string(std::string_view s);
  void integer(long long v);
  void boolean(bool v);
  void null();
  // A single-precision value: the shortest decimal text that reads back to
  // it, or null when it is not finite (see json_number).
  void number(float x);
  // Bytes outside the document's grammar (the final line end).
  void raw(std::string_view s) { out_.put(s); }
  // Hands the buffered bytes to the stream; false when it reports an error.
  bool flush() { return out_.flush(); }

 private:
  void before_value();
  void indent();
  void open(char bracket);
  void close(char bracket);
  void quoted(std::string_view s);
  Out out_;
  std::vector<int> counts_;  // values written so far at each open level
  bool after_key_ = false;
};

// The text of a finite float in the document: its shortest round-trip
// text, kept when it is an integer (-0 as 0), otherwise read as a double and
// written as the document always wrote doubles: a decimal with at least one
// digit after the point, or with an exponent
// (e+XX, e-XX, at least two digits) when the point would lie more than 15
// digits to the right or more than 4 zeros to the left:
//   1 -> "1", 0.15 -> "0.15", 1e10 -> "10000000000.0", 1e-5 -> "1e-05",
//   1.5e20 -> "1.5e+20".
// `buf` must hold 32 bytes; returns the length.
std::size_t json_number(float x, char* buf);

}  // namespace velmor::text
