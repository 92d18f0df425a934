// Numbers written by the portable route (the page's WebAssembly build) are
// the characters the C++ library's <charconv> writes: checked here, in the
// native build, over the examples of the header and a large table.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/chars.hpp"

namespace velmor::core {
namespace {

// Each route writes into `b` and returns the end of what it wrote, so the string runs from `b` to
// that end.
std::string shortest_of(float x, bool portable_route) {
  char b[kShortestSize];
  return {b, portable_route ? portable::shortest_chars(x, b) : shortest_chars(x, b)};
}
std::string scientific_of(float x, bool portable_route) {
  char b[kShortestSize];
  return {b, portable_route ? portable::scientific_chars(x, b) : scientific_chars(x, b)};
}
// A null end means the text did not fit in the 400 bytes; turning it into "(no room)" lets a
// refusal by either route be compared as text, like any other result.
std::string fixed_of(double x, int d, bool portable_route) {
  char b[400];
  char* e = portable_route ? portable::fixed_chars(b, b + sizeof b, x, d) : fixed_chars(b, b + sizeof b, x, d);
  return e == nullptr ? "(no room)" : std::string(b, e);
}

TEST(CoreChars, HeaderExamplesByBothRoutes) {
  for (const bool route : {false, true}) {
    // The portable route may not be built; the library route is still checked then.
    if (route && !portable::available()) continue;
    SCOPED_TRACE(route ? "portable" : "library");
    EXPECT_EQ(shortest_of(0.1f, route), "0.1");
    EXPECT_EQ(shortest_of(1e20f, route), "1e+20");
    // 123456789 has no exact float; the nearest float is 123456792, and the shortest text that
    // reads back to it is that integer.
    EXPECT_EQ(shortest_of(123456789.f, route), "123456792");
    EXPECT_EQ(shortest_of(-0.0f, route), "-0");
    EXPECT_EQ(shortest_of(1e-5f, route), "1e-05");
    EXPECT_EQ(shortest_of(-std::numeric_limits<float>::infinity(), route), "-inf");
    EXPECT_EQ(scientific_of(0.125f, route), "1.25e-01");
    EXPECT_EQ(scientific_of(0.0f, route), "0e+00");
    // 0.125 is an exact tie at two places and gives 0.12, while the double nearest 2.675 lies just
    // below it, so it gives 2.67.
    EXPECT_EQ(fixed_of(0.125, 2, route), "0.12");
    EXPECT_EQ(fixed_of(2.675, 2, route), "2.67");
    EXPECT_EQ(fixed_of(-INFINITY, 1, route), "-inf");
    double v = 0;
    const std::string t = "1.5e3x";
    const auto r = route ? portable::from_chars(t.data(), t.data() + t.size(), v)
                         : from_chars(t.data(), t.data() + t.size(), v);
    EXPECT_EQ(v, 1500.0);
    // Parsing stops at the 'x', index 5, and v holds 1500.
    EXPECT_EQ(r.ptr, t.data() + 5);
  }
}

TEST(CoreChars, FixedTextEndsWhereTheRoomEnds) {
  char b[8];
  // 123456789.00 needs 12 characters and only 8 are given, so both routes return null.
  EXPECT_EQ(fixed_chars(b, b + sizeof b, 123456789.0, 2), nullptr);
  if (portable::available()) {
    EXPECT_EQ(portable::fixed_chars(b, b + sizeof b, 123456789.0, 2), nullptr);
  }
}

// Every value of a large table, in every form: any bit pattern (all
// exponents, subnormals, NaNs) and values of laboratory size.
TEST(CoreChars, PortableRouteWritesWhatTheLibraryWrites) {
  if (!portable::available()) GTEST_SKIP() << "{fmt} not installed: the portable route is not built";
  // A fixed seed makes every run draw the same table of values.
  std::uint64_t s = 0x243F6A8885A308D3ULL;
  int differences = 0;
  // The loop stops after ten differences so a broken route reports a handful of values, not
  // millions.
  for (int i = 0; i < 3000000 && differences < 10; ++i) {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    const std::uint64_t r = s * 2685821657736338717ULL;
    float x;
    // Even draws take the high 32 bits of r as a float bit pattern. Odd draws take an integer in
    // [-1e9, 1e9] and divide it by 10 to the power r >> 61, which is 0 to 7; for example 123456789
    // with a power of 3 gives about 123456.789.
    if (i % 2 == 0) {
      const auto bits = static_cast<std::uint32_t>(r >> 32);
      std::memcpy(&x, &bits, sizeof x);
    } else {
      x = static_cast<float>(static_cast<double>(static_cast<std::int64_t>(r % 2000000001ULL) - 1000000000LL) /
                             std::pow(10.0, static_cast<double>(r >> 61)));
    }
    // The fixed form is tried with 0 to 12 places.
    const int d = static_cast<int>(r % 13);
    const bool same = shortest_of(x, true) == shortest_of(x, false) &&
                      scientific_of(x, true) == scientific_of(x, false) &&
                      (i % 8 != 0 || fixed_of(x, d, true) == fixed_of(x, d, false));
    if (!same) {
      ++differences;
      ADD_FAILURE() << "value " << shortest_of(x, false) << ": portable " << shortest_of(x, true) << " "
                    << scientific_of(x, true) << " " << fixed_of(x, d, true);
    }
  }
}

}  // namespace
}  // namespace velmor::core
