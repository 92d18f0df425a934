#include "core/chars.hpp"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if __has_include(<fmt/format.h>)
#define VELMOR3_HAVE_FMT 1
#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#include <fmt/format.h>
#else
#define VELMOR3_HAVE_FMT 0
#endif

#if defined(__EMSCRIPTEN__)
#if !VELMOR3_HAVE_FMT
#error "the WebAssembly build writes shortest numbers with {fmt} (Debian's libfmt-dev)"
#endif
#define VELMOR3_PORTABLE_CHARS 1
#else
#define VELMOR3_PORTABLE_CHARS 0
#endif

namespace velmor::core {

namespace portable {

bool available() { return VELMOR3_HAVE_FMT != 0; }

#if VELMOR3_HAVE_FMT
namespace {

// x = ±0.d1d2...dn × 10^point, the shortest digits that read back as x
// (n ≥ 1, d1 ≠ 0 unless x is 0).
struct Digits {
  bool negative = false;
  char d[12] = {};
  int n = 0;
  int point = 0;
};

// Dragonbox's shortest digits of x (what {fmt} itself writes with).
Digits digits_of(float x) {
  Digits r;
  r.negative = std::signbit(x);
  const float a = std::fabs(x);
  if (a == 0) {
    r.d[r.n++] = '0';
    r.point = 1;
    return r;
  }
  const auto dec = fmt::detail::dragonbox::to_decimal(a);
  std::uint32_t s = dec.significand;
  int e = dec.exponent;
  while (s % 10 == 0) {
    s /= 10;
    ++e;
  }
  char reversed[12];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + s % 10);
    s /= 10;
  } while (s != 0);
  for (int i = 0; i < n; ++i) r.d[i] = reversed[n - 1 - i];
  r.n = n;
  r.point = n + e;  // x = s 10^e = 0.d1...dn 10^(n+e)
  return r;
}

std::size_t special(float x, char* buf) {
  char* o = buf;
  if (std::signbit(x)) *o++ = '-';
  std::memcpy(o, std::isnan(x) ? "nan" : "inf", 3);
  return static_cast<std::size_t>(o + 3 - buf);
}

std::size_t scientific_of(const Digits& g, char* buf) {
  char* o = buf;
  if (g.negative) *o++ = '-';
  *o++ = g.d[0];
  if (g.n > 1) {
    *o++ = '.';
    std::memcpy(o, g.d + 1, static_cast<std::size_t>(g.n - 1));
    o += g.n - 1;
  }
  const int e = g.d[0] == '0' ? 0 : g.point - 1;
  const int ae = e < 0 ? -e : e;
  *o++ = 'e';
  *o++ = e < 0 ? '-' : '+';
  if (ae >= 100) *o++ = static_cast<char>('0' + ae / 100);
  *o++ = static_cast<char>('0' + ae / 10 % 10);
  *o++ = static_cast<char>('0' + ae % 10);
  return static_cast<std::size_t>(o - buf);
}

}  // namespace

std::size_t scientific_chars(float x, char* buf) {
  if (!std::isfinite(x)) return special(x, buf);
  return scientific_of(digits_of(x), buf);
}

std::size_t shortest_chars(float x, char* buf) {
  if (!std::isfinite(x)) return special(x, buf);
  const Digits g = digits_of(x);
  const int sign = g.negative ? 1 : 0;
  // Characters of each form; fixed wins a tie.
  const int sci = sign + g.n + (g.n > 1 ? 1 : 0) + 4;
  int fix = 0;
  if (g.point >= g.n) {
    fix = sign + g.point;                         // 1200
  } else if (g.point > 0) {
    fix = sign + g.n + 1;                         // 12.5
  } else {
    fix = sign + 2 - g.point + g.n;               // 0.0125
  }
  if (sci < fix) return scientific_of(g, buf);
  char* o = buf;
  if (g.point >= g.n) {
    // A whole number in fixed form is written with the float's exact
    // digits: of the texts of the same length, the one nearest the value.
    // It is below 10^15 here (longer is never shorter than scientific).
    const auto whole = static_cast<std::uint64_t>(std::fabs(static_cast<double>(x)));
    if (g.negative) *o++ = '-';
    return static_cast<std::size_t>(std::to_chars(o, buf + kShortestSize, whole).ptr - buf);
  }
  if (g.negative) *o++ = '-';
  if (g.point > 0) {
    std::memcpy(o, g.d, static_cast<std::size_t>(g.point));
    o += g.point;
    *o++ = '.';
    std::memcpy(o, g.d + g.point, static_cast<std::size_t>(g.n - g.point));
    o += g.n - g.point;
  } else {
    *o++ = '0';
    *o++ = '.';
    for (int i = 0; i < -g.point; ++i) *o++ = '0';
    std::memcpy(o, g.d, static_cast<std::size_t>(g.n));
    o += g.n;
  }
  return static_cast<std::size_t>(o - buf);
}

#else

std::size_t scientific_chars(float, char*) { return 0; }
std::size_t shortest_chars(float, char*) { return 0; }

#endif

char* fixed_chars(char* first, char* last, double x, int decimals) {
  // printf's conversion is exact (the binary value's digits, a tie to even)
  // in every C library this program is built with.
  const std::size_t room = static_cast<std::size_t>(last - first);
  const int n = std::snprintf(first, room, "%.*f", decimals, x);
  if (n < 0 || static_cast<std::size_t>(n) >= room) return nullptr;
  return first + n;
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  const auto r = fast_float::from_chars(first, last, value);
  return {r.ptr, r.ec};
}

}  // namespace portable

#if VELMOR3_PORTABLE_CHARS

std::size_t shortest_chars(float x, char* buf) { return portable::shortest_chars(x, buf); }
std::size_t scientific_chars(float x, char* buf) { return portable::scientific_chars(x, buf); }
char* fixed_chars(char* first, char* last, double x, int decimals) {
  return portable::fixed_chars(first, last, x, decimals);
}
std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return portable::from_chars(first, last, value);
}

#else

std::size_t shortest_chars(float x, char* buf) {
  return static_cast<std::size_t>(std::to_chars(buf, buf + kShortestSize, x).ptr - buf);
}
std::size_t scientific_chars(float x, char* buf) {
  return static_cast<std::size_t>(std::to_chars(buf, buf + kShortestSize, x, std::chars_format::scientific).ptr -
                                  buf);
}
char* fixed_chars(char* first, char* last, double x, int decimals) {
  const auto r = std::to_chars(first, last, x, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? r.ptr : nullptr;
}
std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#endif

}  // namespace velmor::core
