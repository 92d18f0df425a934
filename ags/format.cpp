#include "ags/format.hpp"

#include <charconv>
#include <cmath>

#include "core/chars.hpp"

namespace velmor::ags {
namespace {

// The shortest decimal of a float as sign, digits and the power of ten of
// the first digit: 0.0123f -> {false, "123", -2}.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal shortest(float x) {
  char buf[64];
  const std::string_view s(buf, core::scientific_chars(x, buf));
  Decimal d;
  std::size_t i = 0;
  if (s[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; i < s.size() && s[i] != 'e'; ++i) {
    if (s[i] != '.') d.digits += s[i];
  }
  int e = 0;
  std::from_chars(s.data() + i + 1 + (s[i + 1] == '+' ? 1 : 0), s.data() + s.size(), e);
  d.exponent = e;
  return d;
}

// The value times 10^places rounded half away from zero, as decimal digits
// without leading zeros ("0" for zero).
std::string scaled(const Decimal& d, int places) {
  const int keep = d.exponent + places + 1;  // digits before the rounding point
  if (keep < 0) return "0";
  std::string n;
  for (int i = 0; i < keep; ++i) {
    n += static_cast<std::size_t>(i) < d.digits.size() ? d.digits[static_cast<std::size_t>(i)] : '0';
  }
  const bool up = static_cast<std::size_t>(keep) < d.digits.size() &&
                  d.digits[static_cast<std::size_t>(keep)] >= '5';
  if (up) {
    int i = static_cast<int>(n.size()) - 1;
    for (; i >= 0 && n[static_cast<std::size_t>(i)] == '9'; --i) n[static_cast<std::size_t>(i)] = '0';
    if (i < 0) n.insert(n.begin(), '1');
    else ++n[static_cast<std::size_t>(i)];
  }
  const auto first = n.find_first_not_of('0');
  return first == std::string::npos ? "0" : n.substr(first);
}

// Digits n standing for n * 10^-places, written out with a sign.
std::string written(bool negative, std::string n, int places) {
  const bool zero = n == "0";
  if (places <= 0) {
    if (!zero) n.append(static_cast<std::size_t>(-places), '0');
  } else {
    if (n.size() <= static_cast<std::size_t>(places)) {
      n.insert(0, static_cast<std::size_t>(places) + 1 - n.size(), '0');
    }
    const std::size_t point = n.size() - static_cast<std::size_t>(places);
    n = n.substr(0, point) + "." + n.substr(point);
  }
  return negative && !zero ? "-" + n : n;
}

}  // namespace

std::string format_dp(float x, int places) {
  if (!std::isfinite(x)) return "";
  const Decimal d = shortest(x);
  return written(d.negative, scaled(d, places), places);
}

std::string format_sf(float x, int figures) {
  if (!std::isfinite(x)) return "";
  const Decimal d = shortest(x);
  if (d.digits.find_first_not_of('0') == std::string::npos) return written(false, "0", figures - 1);
  int places = figures - 1 - d.exponent;
  std::string n = scaled(d, places);
  // A carry into a new leading digit (9.96 -> 10.0) leaves one figure too many.
  if (n.size() > static_cast<std::size_t>(figures)) {
    --places;
    n = scaled(d, places);
  }
  return written(d.negative, n, places);
}

std::string format_type(float x, std::string_view type) {
  const bool counted = type.size() >= 3 && type[0] >= '0' && type[0] <= '9';
  if (counted && type.substr(1) == "DP") return format_dp(x, type[0] - '0');
  if (counted && type.substr(1) == "SF") return format_sf(x, type[0] - '0');
  return format_dp(x, 1);
}

}  // namespace velmor::ags
