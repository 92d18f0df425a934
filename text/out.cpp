#include "text/out.hpp"

#include <charconv>

#include "text/escape.hpp"

namespace velmor::text {

Out::Out(std::FILE* f) : f_(f), buf_(new char[kSize]) {}

Out::~Out() { flush(); }

void Out::drain() {
  if (n_ > 0) std::fwrite(buf_.get(), 1, n_, f_);
  n_ = 0;
}

bool Out::flush() {
  drain();
  return !std::ferror(f_);
}

void Out::put_long(std::string_view s) {
  drain();
  if (s.size() >= kSize) {
    std::fwrite(s.data(), 1, s.size(), f_);
    return;
  }
  std::memcpy(buf_.get(), s.data(), s.size());
  n_ = s.size();
}

void Out::integer(long long v) {
  char* p = room(24);
  n_ += static_cast<std::size_t>(std::to_chars(p, p + 24, v).ptr - p);
}

void Out::fixed(double v, int decimals) {
  // The longest double in fixed notation: 309 digits, a sign, a point and
  // the decimals.
  char b[320 + 32];
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals);
  const std::size_t n = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - b) : 0;
  put(std::string_view(b, n < 31 ? n : 31));
}

void Out::shortest(float v) {
  char* p = room(32);
  n_ += static_cast<std::size_t>(std::to_chars(p, p + 32, v).ptr - p);
}

void Out::xml(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // A run that needs nothing: printable ASCII other than & < > " '.
    std::size_t j = i;
    while (j < s.size()) {
      const auto c = static_cast<unsigned char>(s[j]);
      if (c >= 0x7F || (c < 0x20 && c != '\t' && c != '\n') || c == '&' || c == '<' || c == '>' || c == '"' ||
          c == '\'') {
        break;
      }
      ++j;
    }
    put(s.substr(i, j - i));
    if (j == s.size()) break;
    const auto c = static_cast<unsigned char>(s[j]);
    if (c < 0x80) {
      put(xml_text(s.substr(j, 1)));
      i = j + 1;
      continue;
    }
    std::size_t k = j;
    while (k < s.size() && static_cast<unsigned char>(s[k]) >= 0x80) ++k;
    put(xml_text(s.substr(j, k - j)));
    i = k;
  }
}

}  // namespace velmor::text
