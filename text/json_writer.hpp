// A JSON document written as it is produced, straight into a stream, laid
// out as the document has always been: two blanks of indentation per level,
// `"key": value`, empty arrays and objects as [] and {}. Nothing of the
// document is held in memory but the nesting and a buffer of 64 KiB, handed
// to the stream in one call each time it fills and when the writer is
// flushed or destroyed.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace velmor::text {

class JsonWriter {
 public:
  explicit JsonWriter(std::FILE* out);
  ~JsonWriter();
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
  void raw(std::string_view s) { put(s); }
  // Hands the buffered bytes to the stream; false when it reports an error.
  bool flush();

 private:
  static constexpr std::size_t kBuffer = 64 * 1024;
  void before_value();
  void indent();
  void open(char bracket);
  void close(char bracket);
  void put(std::string_view s) {
    if (used_ + s.size() > kBuffer) drain(s);
    else {
      std::memcpy(buf_.get() + used_, s.data(), s.size());
      used_ += s.size();
    }
  }
  void put(char c) {
    if (used_ == kBuffer) flush();
    buf_[used_++] = c;
  }
  void drain(std::string_view s);
  void quoted(std::string_view s);
  std::FILE* out_;
  std::unique_ptr<char[]> buf_;
  std::size_t used_ = 0;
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

// `s` as a JSON string with its quotes, escaped as JsonWriter::string does.
void append_json_string(std::string& out, std::string_view s);

}  // namespace velmor::text
