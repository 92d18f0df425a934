// Text written into a stream through one buffer of 64 KiB: pieces are
// appended to the buffer, which goes out with one fwrite each time it is
// full. The large side outputs (CSV tables, pictures, the HTML page) are
// produced this way, a value at a time, never held whole in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <string_view>

namespace velmor::text {

class Out {
 public:
  static constexpr std::size_t kSize = std::size_t{1} << 16;

  explicit Out(std::FILE* f);
  // Writes what is still buffered (errors are then seen by ok() of the
  // stream's owner through ferror).
  ~Out();
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  void put(std::string_view s) {
    if (s.size() > kSize - n_) return put_long(s);
    std::memcpy(buf_.get() + n_, s.data(), s.size());
    n_ += s.size();
  }
  void put(char c) {
    if (n_ == kSize) drain();
    buf_[n_++] = c;
  }
  Out& operator<<(std::string_view s) {
    put(s);
    return *this;
  }
  Out& operator<<(char c) {
    put(c);
    return *this;
  }

  // An integer in decimal.
  void integer(long long v);
  // A number as printf's "%.*f" writes it with `decimals` digits (nan, inf
  // and -nan as printf spells them), cut to 31 characters: a coordinate
  // that long cannot be drawn anyway.
  void fixed(double v, int decimals);
  // The shortest text that reads back to the same single-precision value.
  void shortest(float v);
  // Text as XML character data or attribute value, exactly as xml_text
  // makes it: plain ASCII is copied as it goes, the rest goes through
  // xml_text a run of non-ASCII bytes at a time (an ASCII byte never belongs
  // to a multi-byte sequence, so the runs are escaped as the whole would be).
  void xml(std::string_view s);

  // Writes the buffer into the stream; false when the stream has failed.
  bool flush();

 private:
  void put_long(std::string_view s);
  void drain();
  // Room for `n` (at most kSize) more bytes.
  char* room(std::size_t n) {
    if (kSize - n_ < n) drain();
    return buf_.get() + n_;
  }

  std::FILE* f_;
  std::unique_ptr<char[]> buf_;
  std::size_t n_ = 0;
};

// The text a writer produces into a stream, captured in memory (for tests
// and for the outputs that are small enough to hold whole).
std::string capture(const std::function<bool(std::FILE*)>& write);

}  // namespace velmor::text
