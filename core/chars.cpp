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
  char d[48] = {};
  int n = 0;
  int point = 0;
};

// {fmt}'s shortest text ("1.5e-05", "0.001", "123456790") taken apart.
Digits digits_of(float x) {
  char text[32];
  const auto end = fmt::format_to_n(text, sizeof text - 1, "{}", x).out;
  Digits r;
  const char* p = text;
  if (*p == '-') {
    r.negative = true;
    ++p;
  }
  int before_point = 0;
  bool seen_point = false;
  bool leading = true;
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') {
      seen_point = true;
      continue;
    }
    if (leading && *p == '0') {
      if (seen_point) --before_point;  // 0.001: the point moves right
      continue;
    }
    leading = false;
    if (r.n < static_cast<int>(sizeof r.d)) r.d[r.n++] = *p;
    if (!seen_point) ++before_point;
  }
  int exponent = 0;
  if (p != end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  while (r.n > 1 && r.d[r.n - 1] == '0') --r.n;  // 123456790: zeros only fill the place
  if (r.n == 0) {  // zero
    r.d[r.n++] = '0';
    r.point = 1;
    return r;
  }
  r.point = before_point + exponent;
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
  o += std::snprintf(o, 8, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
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
    const double whole = std::fabs(static_cast<double>(x));
    o += std::snprintf(o, kShortestSize, "%s%.0f", g.negative ? "-" : "", whole);
    return static_cast<std::size_t>(o - buf);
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
