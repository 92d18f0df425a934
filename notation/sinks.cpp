/*
 * FileSink gathers each record and its CR LF in one buffer, then hands the buffer to the file's
 * descriptor with write() once the next record would overflow it, at flush and on destruction; a
 * failed transfer marks the sink and throws RunError. ConsoleSink drops each record's first
 * character and writes the rest plus a line feed through stdio.
 */
#include "notation/sinks.hpp"

#include <unistd.h>

#include <cerrno>

#include "core/errors.hpp"

namespace velmor::notation {

void FileSink::failed() const {
  failed_ = true;
  throw RunError(ErrorCode::write_failed,
                 "error writing file, unit " + std::to_string(unit_) + ", file " + name_);
}

FileSink::FileSink(std::FILE* f, int unit, std::string name)
    : f_(f), unit_(unit), name_(std::move(name)) {
  buf_.reserve(kBufferSize);
}

FileSink::~FileSink() { drain(); }

// The buffer straight to the file's descriptor, after whatever the stream
// itself still holds.
bool FileSink::drain() {
  if (buf_.empty()) return true;
  // The stream is flushed first so that bytes it still holds reach the file before the buffer's.
  bool ok = std::fflush(f_) == 0;
  const int fd = fileno(f_);
  const char* p = buf_.data();
  std::size_t left = buf_.size();
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A write interrupted by a signal is retried.
      if (errno == EINTR) continue;
      ok = false;
    } else {
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  buf_.clear();
  return ok;
}

void FileSink::record(std::string_view rec) {
  // The 2 counts the CR LF; a record longer than the whole buffer is still appended after the
  // drain.
  if (buf_.size() + rec.size() + 2 > kBufferSize && !drain()) failed();
  buf_.append(rec);
  buf_.append("\r\n", 2);
}

void FileSink::flush() {
  if (!drain() || std::fflush(f_) != 0) failed();
}

void ConsoleSink::record(std::string_view rec) {
  if (!rec.empty()) rec.remove_prefix(1);
  std::fwrite(rec.data(), 1, rec.size(), f_);
  std::fputc('\n', f_);
}

}  // namespace velmor::notation
