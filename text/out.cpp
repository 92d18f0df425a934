#include "text/out.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "text/escape.hpp"
#include "text/number.hpp"

namespace velmor::text {
namespace {
// Bytes that XML text takes as they are: printable ASCII other than
// & < > " ', and tab and line feed.
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x7F; ++c) t[static_cast<std::size_t>(c)] = true;
  for (char c : {'&', '<', '>', '"', '\''}) t[static_cast<unsigned char>(c)] = false;
  t['\t'] = t['\n'] = true;
  return t;
}();
}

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
  char* p = room(kNumberSize);
  n_ += text::fixed(v, decimals, p);
}

void Out::shortest(float v) {
  char* p = room(kNumberSize);
  n_ += text::shortest(v, p);
}

std::string capture(const std::function<bool(std::FILE*)>& write) {
  char* mem = nullptr;
  std::size_t size = 0;
  std::FILE* f = ::open_memstream(&mem, &size);
  if (f == nullptr) throw std::bad_alloc();
  write(f);
  std::fclose(f);
  std::string text(mem, size);
  std::free(mem);
  return text;
}

void Out::xml(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // A run that needs nothing: printable ASCII other than & < > " '.
    std::size_t j = i;
    while (j < s.size() && kPlain[static_cast<unsigned char>(s[j])]) ++j;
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
