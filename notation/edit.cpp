// Output editing of numeric fields (Fw.d and Iw).
//
// Fw.d rounds the exact binary value of the single-precision number, never a
// shortened decimal form of it, and rounds half-way cases away from zero.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/chars.hpp"

#include "notation/layout.hpp"
#include "notation/layout_program.hpp"

namespace velmor::notation {

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int kMaxPow5 = 40;  // 5^40 < 2^93, so m * 5^d < 2^117 for a 24-bit m

struct Pow5Table {
  u128 p[kMaxPow5 + 1];
  constexpr Pow5Table() : p() {
    p[0] = 1;
    for (int k = 1; k <= kMaxPow5; ++k) p[k] = p[k - 1] * 5;
  }
};
constexpr Pow5Table kPow5;

int bit_length(u128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  const auto lo = static_cast<std::uint64_t>(v);
  if (hi != 0) return 128 - __builtin_clzll(hi);
  return lo != 0 ? 64 - __builtin_clzll(lo) : 0;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of v, most significant first; none for zero.
std::size_t u64_digits(std::uint64_t v, char* out) {
  char tmp[20];
  char* p = tmp + sizeof tmp;
  while (v >= 100) {
    const auto r = static_cast<std::size_t>(v % 100);
    v /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else if (v > 0) {
    *--p = static_cast<char>('0' + v);
  }
  const auto n = static_cast<std::size_t>(tmp + sizeof tmp - p);
  std::memcpy(out, p, n);
  return n;
}

// Decimal digits of v, most significant first; none for zero.
std::size_t to_digits(u128 v, char* out) {
  if (v <= UINT64_MAX) return u64_digits(static_cast<std::uint64_t>(v), out);
  char tmp[40];
  std::size_t n = 0;
  while (v > UINT64_MAX) {
    tmp[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  auto small = static_cast<std::uint64_t>(v);
  while (small != 0) {
    tmp[n++] = static_cast<char>('0' + static_cast<int>(small % 10));
    small /= 10;
  }
  for (std::size_t k = 0; k < n; ++k) out[k] = tmp[n - 1 - k];
  return n;
}

constexpr std::uint64_t kPow10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};

// 5^d for the 64-bit path: 5^13 < 2^31, so m * 5^d < 2^55 for a 24-bit m.
constexpr int kMaxPow5Small = 13;
constexpr std::uint64_t kPow5Small[kMaxPow5Small + 1] = {
    1ull,         5ull,          25ull,          125ull,          625ull,
    3125ull,      15625ull,      78125ull,       390625ull,       1953125ull,
    9765625ull,   48828125ull,   244140625ull,   1220703125ull};

// The usual report field, a few decimals of a moderate value: ax * 10^d
// rounded to an integer (half-way away from zero) when m * 5^d and the shift
// stay within 64 bits; false otherwise. ax is finite and not negative.
bool rounded_u64(float ax, int d, std::uint64_t& q) {
  if (d > kMaxPow5Small) return false;
  std::uint32_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const auto biased = static_cast<int>((bits >> 23) & 0xffu);
  std::uint32_t m = bits & 0x7fffffu;
  int k = -149;
  if (biased != 0) {
    m |= 0x800000u;
    k = biased - 150;
  }
  const std::uint64_t p = m * kPow5Small[d];
  const int t = k + d;
  if (t < 0) {
    const int s = -t;
    if (s > 55) {  // p < 2^55 <= one half
      q = 0;
      return true;
    }
    // The bit below the kept ones is the half: set means at or beyond it.
    q = (p >> s) + ((p >> (s - 1)) & 1u);
    return true;
  }
  if (t < 64 && (p >> (63 - t)) == 0) {
    q = p << t;
    return true;
  }
  return false;
}

// Lays out the rounded value q * 10^-d in out[0, w), right-aligned, writing
// from the right: d decimals, the point, the integer digits, a 0 before the
// point when there is room and no integer digit, the sign.
void lay_out_u64(char* out, std::uint64_t q, bool negative, int w, int d) {
  std::size_t n = 0;  // digits of q; none for zero
  while (n < 20 && q >= kPow10[n]) ++n;
  const auto ud = static_cast<std::size_t>(d);
  const bool neg = negative && n != 0;  // a value that rounds to zero has no sign
  const std::size_t int_digits = n > ud ? n - ud : 0;
  const std::size_t need = int_digits + 1 + ud + (neg ? 1 : 0);
  const auto uw = static_cast<std::size_t>(w);
  if (need > uw) {
    std::memset(out, '*', uw);
    return;
  }
  char* p = out + uw;
  // Two digits at a time, the decimals first.
  auto two = [&] {
    const auto r = static_cast<std::size_t>(q % 100);
    q /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
  };
  std::size_t k = 0;
  for (; k + 2 <= ud; k += 2) two();
  if (k < ud) {
    *--p = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  *--p = '.';
  if (int_digits == 0) {
    if (need + 1 <= uw) *--p = '0';
  } else {
    while (q >= 10) two();
    if (q != 0) *--p = static_cast<char>('0' + q);
  }
  if (neg) *--p = '-';
  std::memset(out, ' ', static_cast<std::size_t>(p - out));
}

// The digits of ax * 10^d rounded (half-way away from zero),
// without leading zeros and empty for zero. ax is finite and not negative.
//
// A float is m * 2^k with an integer m < 2^24, so ax * 10^d = m * 5^d * 2^(k+d)
// is an integer shifted by k+d bits: exact in 128-bit arithmetic for every
// d up to 40 and every value whose result stays below 2^127. The rest (more
// decimals or values beyond about 1e38 * 10^-d) go through the exact decimal
// expansion of the value.
std::string_view rounded_digits(float ax, int d, char (&small)[48]) {
  std::uint32_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const auto biased = static_cast<int>((bits >> 23) & 0xffu);
  std::uint32_t m = bits & 0x7fffffu;
  int k = -149;
  if (biased != 0) {
    m |= 0x800000u;
    k = biased - 150;
  }
  if (m == 0) return {};

  if (d <= kMaxPow5) {
    const u128 p = static_cast<u128>(m) * kPow5.p[d];
    const int t = k + d;
    if (t >= 0) {
      if (bit_length(p) + t <= 127) {
        return {small, to_digits(p << t, small)};
      }
    } else {
      const int s = -t;
      if (s >= 128) return {};  // p < 2^117: below one half
      const u128 q = p >> s;
      const u128 rest = p - (q << s);
      const u128 half = static_cast<u128>(1) << (s - 1);
      return {small, to_digits(rest >= half ? q + 1 : q, small)};
    }
  }

  // Exact expansion: m * 2^k has at most -k digits after the point.
  thread_local std::string big;
  const int exact = k < 0 ? -k : 0;
  const int prec = exact > d + 1 ? exact : d + 1;
  big.resize(static_cast<std::size_t>(prec) + 64);
  const char* const end = core::fixed_chars(big.data(), big.data() + big.size(), static_cast<double>(ax), prec);
  big.resize(static_cast<std::size_t>(end - big.data()));
  const std::size_t point = big.find('.');
  // Keep the integer digits and the first d decimals; the first dropped
  // decimal decides, and since the expansion is exact, 5 or more means at or
  // beyond the half-way point.
  const bool up = big[point + 1 + static_cast<std::size_t>(d)] >= '5';
  big.erase(point, 1);
  big.resize(point + static_cast<std::size_t>(d));
  if (up) {
    std::size_t j = big.size();
    while (j > 0 && big[j - 1] == '9') big[--j] = '0';
    if (j == 0) {
      big.insert(big.begin(), '1');
    } else {
      ++big[j - 1];
    }
  }
  const std::size_t first = big.find_first_not_of('0');
  if (first == std::string::npos) return {};
  return std::string_view(big).substr(first);
}

void fill(char* out, int w, char c) { std::memset(out, c, static_cast<std::size_t>(w)); }

}  // namespace

void edit_f_into(char* out, float x, int w, int d) {
  if (!std::isfinite(x)) {
    // A NaN is "NaN" whatever its sign bit (0/0 leaves it set).
    const std::string_view text = std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity");
    if (static_cast<std::size_t>(w) < text.size() + 1) return fill(out, w, '*');
    fill(out, w, ' ');
    text.copy(out + 1, text.size());
    return;
  }
  std::uint64_t q = 0;
  if (rounded_u64(std::fabs(x), d, q)) return lay_out_u64(out, q, std::signbit(x), w, d);
  char small[48];
  const std::string_view digits = rounded_digits(std::fabs(x), d, small);
  const std::size_t n = digits.size();
  const auto ud = static_cast<std::size_t>(d);
  // A value that rounds to zero has no sign.
  const bool neg = std::signbit(x) && n != 0;
  const std::size_t int_digits = n > ud ? n - ud : 0;
  const std::size_t need = int_digits + 1 + ud + (neg ? 1 : 0);
  const auto uw = static_cast<std::size_t>(w);
  if (need > uw) return fill(out, w, '*');
  // Below 1 in magnitude a 0 goes before the point when there is room.
  const bool lead_zero = int_digits == 0 && need + 1 <= uw;
  std::size_t pos = uw - need - (lead_zero ? 1 : 0);
  std::memset(out, ' ', pos);
  if (neg) out[pos++] = '-';
  if (lead_zero) out[pos++] = '0';
  digits.copy(out + pos, int_digits);
  pos += int_digits;
  out[pos++] = '.';
  if (n < ud) {
    std::memset(out + pos, '0', ud - n);
    pos += ud - n;
    digits.copy(out + pos, n);
  } else {
    digits.copy(out + pos, ud, int_digits);
  }
}

void edit_i_into(char* out, long long v, int w) {
  const bool neg = v < 0;
  unsigned long long mag = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char tmp[24];
  std::size_t n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + static_cast<int>(mag % 10));
    mag /= 10;
  } while (mag != 0);
  const std::size_t need = n + (neg ? 1 : 0);
  const auto uw = static_cast<std::size_t>(w);
  if (need > uw) return fill(out, w, '*');
  std::size_t pos = uw - need;
  std::memset(out, ' ', pos);
  if (neg) out[pos++] = '-';
  while (n > 0) out[pos++] = tmp[--n];
}

std::string edit_f(float x, int w, int d) {
  if (w < 1 || d < 0) return {};
  std::string s(static_cast<std::size_t>(w), ' ');
  edit_f_into(s.data(), x, w, d);
  return s;
}

std::string edit_i(long long v, int w) {
  if (w < 1) return {};
  std::string s(static_cast<std::size_t>(w), ' ');
  edit_i_into(s.data(), v, w);
  return s;
}

std::string entry_f(double x, int w) {
  if (w < 2 || !std::isfinite(x)) return {};
  // A wide field keeps a blank before its number, as a typist separates the
  // numbers of a line; a narrow one needs every column.
  const int cols = w >= 6 ? w - 1 : w;
  // More decimals than a single-precision field can carry buy nothing. The
  // digits before the point leave room for the rest; rounding up may take one
  // more, a dropped leading zero gives one back.
  const int most = cols - 1 < 9 ? cols - 1 : 9;
  const double ax = std::fabs(x);
  const int whole = ax < 1 ? 1 : static_cast<int>(std::floor(std::log10(ax))) + 1;
  const int room = cols - (x < 0 ? 1 : 0) - whole - 1 + 1;
  for (int d = room < most ? (room < 0 ? 0 : room) : most; d >= 0; --d) {
    char b[400];
    const char* const end = core::fixed_chars(b, b + sizeof b - 1, x, d);
    if (end == nullptr) return {};
    std::string t(b, static_cast<std::size_t>(end - b));
    if (d == 0) t += '.';
    // Trailing zeros of the decimals say nothing.
    while (d > 0 && t.back() == '0') t.pop_back();
    const bool zero = t.find_first_not_of("-0.") == std::string::npos;
    if (zero) t = "0.";
    if (static_cast<int>(t.size()) > cols && !zero && cols == w) {
      const std::size_t at = t[0] == '-' ? 1 : 0;
      if (t.compare(at, 2, "0.") == 0) t.erase(at, 1);
    }
    if (static_cast<int>(t.size()) <= cols) return std::string(static_cast<std::size_t>(w) - t.size(), ' ') + t;
  }
  return {};
}

}  // namespace velmor::notation
