// The number table: every way the program writes a number, for a large,
// fixed set of values, one line per value. The page's WebAssembly build and
// the command line's native build print it; the two tables must be equal
// (web/test compares them), since the page must write every report, JSON
// document and CSV table with the same characters.
//
//   velmor3_numbers [COUNT]      COUNT pseudo-random values after the fixed ones
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ags/format.hpp"
#include "core/chars.hpp"
#include "notation/layout.hpp"
#include "text/number.hpp"

namespace {

// Values a report meets (readings to three decimals, powers, ties) and the
// edges of single precision.
std::vector<float> fixed_values() {
  std::vector<float> v = {0.0f, -0.0f, 0.5f, 0.125f, 2.5f, 2.675f, 0.15f, 1.98246f, 1e-5f, 99.5f, 9.996f,
                          123456789.f, 1e20f, 3.4028235e38f, 1.17549435e-38f, 1e-45f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
  for (int k = -45; k <= 38; ++k) {
    v.push_back(std::pow(10.0f, static_cast<float>(k)));
    v.push_back(std::ldexp(1.0f, k * 3));
  }
  for (int i = -20000; i <= 20000; i += 7) v.push_back(static_cast<float>(i) / 1000.0f);
  for (int i = 0; i < 2000; ++i) v.push_back(static_cast<float>(i) * 0.0625f);  // exact binary ties
  return v;
}

std::uint64_t next(std::uint64_t& s) {  // xorshift64*
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  return s * 2685821657736338717ULL;
}

void row(float x) {
  std::string line;
  char b[velmor::text::kNumberSize];
  line.append(b, velmor::text::shortest(x, b));
  char s[velmor::core::kShortestSize];
  line += ' ';
  line.append(s, velmor::core::scientific_chars(x, s));
  for (const int d : {0, 2, 4, 7, 12}) {
    line += ' ';
    line += velmor::text::fixed(x, d);
  }
  for (const auto& [w, d] : {std::pair{8, 0}, {8, 3}, {10, 4}, {12, 6}, {6, 2}, {4, 2}}) {
    line += '|';
    line += velmor::notation::edit_f(x, w, d);
  }
  line += '|' + velmor::notation::entry_f(x, 8) + '|' + velmor::notation::entry_f(x, 4);
  line += '|' + velmor::ags::format_dp(x, 2) + '|' + velmor::ags::format_sf(x, 3);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
  for (const float x : fixed_values()) row(x);
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (long i = 0; i < count; ++i) {
    const std::uint64_t r = next(state);
    float x;
    if (i % 2 == 0) {
      // Any bit pattern: every exponent, subnormals, infinities and NaNs.
      const auto bits = static_cast<std::uint32_t>(r >> 32);
      std::memcpy(&x, &bits, sizeof x);
    } else {
      // A value of laboratory size: up to ±10^5 with up to six decimals.
      x = static_cast<float>(static_cast<double>(static_cast<std::int64_t>(r % 200000000001ULL) - 100000000000LL) /
                             std::pow(10.0, static_cast<double>((r >> 60) % 7)));
    }
    row(x);
  }
  return 0;
}
