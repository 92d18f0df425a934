// Curves thinned for drawing and the styles that tell the tests apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "writers/charts.hpp"

namespace velmor::writers {
namespace {

TEST(ReportPlots, LongCurveThinnedKeepsPeakAndFailureReadings) {
  std::vector<double> x, y;
  for (int i = 0; i < 20000; ++i) {
    x.push_back(i * 0.001);
    y.push_back(std::sin(i * 0.0007) + (i == 12345 ? 5 : 0));  // a lone peak between samples
  }
  const std::vector<std::size_t> idx = thinned(x, y, {777, 19998}, 1500);
  EXPECT_LE(idx.size(), 1500u + 5);
  EXPECT_GE(idx.size(), 1400u);
  EXPECT_TRUE(std::is_sorted(idx.begin(), idx.end()));
  const std::set<std::size_t> kept(idx.begin(), idx.end());
  for (std::size_t must : {0u, 777u, 12345u, 19998u, 19999u}) EXPECT_TRUE(kept.count(must)) << must;
  // A short curve is drawn whole.
  EXPECT_EQ(thinned({1, 2, 3}, {1, 2, 3}, {}, 1500).size(), 3u);
}

TEST(ReportPlots, SixtyFourTestsLookApartAndFitsAreGrey) {
  std::set<std::pair<std::string, std::string>> seen;
  for (std::size_t k = 0; k < 64; ++k) {
    const LineStyle s = test_style(k);
    EXPECT_TRUE(seen.emplace(s.colour, s.dash).second) << k;
  }
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string c = fit_style(k).colour;
    EXPECT_TRUE(c.substr(1, 2) == c.substr(3, 2) && c.substr(3, 2) == c.substr(5, 2)) << c;
  }
}

TEST(ReportPlots, TicksEndOnAxesOfAnySize) {
  struct Case {
    double from, to, step;
    std::size_t count;
    double last;
  };
  for (const Case& c : {Case{0, 10, 2, 6, 10}, Case{-0.3, 0.3, 0.1, 7, 0.3},
                        // A damaged file: values where a step of 1 is lost, or
                        // a span of 10^30 steps. Drawing them once never ended.
                        Case{1e30, 1e30, 1, 1, 1e30}, Case{0, 1e30, 1, 200, 199},
                        Case{0, 1, std::nan(""), 0, 0}}) {
    const std::vector<double> t = ticks(c.from, c.to, c.step);
    ASSERT_EQ(t.size(), c.count) << c.from << " " << c.to << " " << c.step;
    if (!t.empty()) {
      EXPECT_NEAR(t.back(), c.last, std::abs(c.last) * 1e-12 + 1e-12);
    }
  }
}

}  // namespace
}  // namespace velmor::writers
