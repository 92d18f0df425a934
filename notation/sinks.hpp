// Where written records go. A record arrives without a line end.
//   FileSink     the report file: the record and CR LF, gathered in one
//                buffer of 64 KiB, written with one call each time it is
//                full and at flush (a buffer small enough to stay in the
//                cache: touching the fresh pages of a report-sized one cost
//                more than the calls it saved)
//   StringSink   the same bytes appended to a string (tests, in-memory runs)
//   ConsoleSink  the console: the first character of a record is carriage
//                control and is not shown; the rest and a line feed
#pragma once

#include <cstdio>
#include <string>

#include "notation/layout.hpp"

namespace velmor::notation {

class FileSink : public RecordSink {
 public:
  // `unit` and `name` appear in the message when writing fails.
  FileSink(std::FILE* f, int unit, std::string name);
  // Writes what is still buffered, so that a run ended by an error keeps
  // every record written before it; a write error here goes unreported.
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  // Both throw RunError (write_failed) when the file does not take the
  // bytes: record() when the buffer fills, flush() for the rest.
  void record(std::string_view rec) override;
  void flush();
  // A write has failed (the run is then ended by the RunError).
  bool write_failed() const { return failed_; }

  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

 private:
  bool drain();
  [[noreturn]] void failed() const;
  std::FILE* f_;
  int unit_;
  std::string name_;
  std::string buf_;
  mutable bool failed_ = false;
};

class StringSink : public RecordSink {
 public:
  void record(std::string_view rec) override {
    text.append(rec);
    text.append("\r\n");
  }
  std::string text;
};

// Errors writing to the console are not checked: the console only carries
// the dialogue, and the run's results are in the report.
class ConsoleSink : public RecordSink {
 public:
  explicit ConsoleSink(std::FILE* f) : f_(f) {}
  void record(std::string_view rec) override;

 private:
  std::FILE* f_;
};

}  // namespace velmor::notation
