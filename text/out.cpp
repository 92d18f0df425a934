#include "text/out.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "text/escape.hpp"

namespace velmor::text {
namespace {
__extension__ using U128 = unsigned __int128;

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
  // The usual case, a coordinate or a table cell: |v| = m 2^-k exactly, with
  // m below 2^53; v 10^d is then m 10^d / 2^k, rounded to the nearest
  // integer, a tie to the even one, which is what printf does with the
  // exact binary value.
  static constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                             1000000000};
  if (decimals >= 0 && decimals <= 9 && std::fabs(v) < 1e9) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // |v| = m 2^-k; a subnormal has no hidden bit.
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int k = biased == 0 ? 1074 : 1075 - biased;  // > 0, since |v| < 2^30
    const U128 scaled = static_cast<U128>(m) * kPow10[decimals];  // < 2^83
    std::uint64_t q = 0;
    if (k < 90) {
      const auto whole = scaled >> k;
      const U128 rest = scaled - (whole << k);
      const U128 half = static_cast<U128>(1) << (k - 1);
      q = static_cast<std::uint64_t>(whole);  // below 10^18
      if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    }
    // The digits from the right, the point after the first `decimals`, at
    // least one before it.
    char digits[24];
    char* const end = digits + sizeof digits;
    char* d = end;
    int count = 0;
    do {
      *--d = static_cast<char>('0' + q % 10);
      q /= 10;
      if (++count == decimals) *--d = '.';
    } while (q != 0 || count <= decimals);
    char* p = room(32);
    char* o = p;
    if (std::signbit(v)) *o++ = '-';
    std::memcpy(o, d, static_cast<std::size_t>(end - d));
    o += end - d;
    n_ += static_cast<std::size_t>(o - p);
    return;
  }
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
