// The drawing of one SVG chart: axes with ticks, curves, marks, fitted lines,
// circles and a legend, scaled to the data. What is drawn is the caller's;
// this knows nothing of tests or criteria.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velmor::text {
class Out;
}

namespace velmor::writers {

struct LineStyle {
  const char* colour;
  const char* dash;  // SVG stroke-dasharray; empty: solid
};

// The style of the test at `position` in the run (from 0).
LineStyle test_style(std::size_t position);
// The style of the k-th fitted line of a picture.
LineStyle fit_style(std::size_t k);

// Indices of the points of a curve drawn: every point, or at most
// `max_points` evenly spread, always with the first, the last, the largest y
// and every index in `keep`.
std::vector<std::size_t> thinned(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<std::size_t>& keep, std::size_t max_points);

// Axis ticks from `from` to `to` (within a rounding error) every `step`,
// at most 200, stopping where the next tick would not move:
//   ticks(0, 10, 2)      -> 0 2 4 6 8 10
//   ticks(1e30, 1e30, 1) -> 1e30          (the step is lost against the value)
//   ticks(0, 1e30, 1)    -> 0 1 ... 199
std::vector<double> ticks(double from, double to, double step);

// Marker shapes, one per failure criterion.
enum class Shape { circle, square, triangle, diamond, cross };
extern const Shape kShapes[5];

// A number as the pictures write it: "-" when it is not finite.
std::string fixed_or_dash(double v, int decimals);

struct Curve {
  std::string name, tooltip;
  LineStyle style;
  std::vector<std::pair<double, double>> points;
};

struct Mark {
  double x = 0, y = 0;
  Shape shape = Shape::circle;
  const char* fill = "black";
  std::string tooltip;
};

// A straight line y = a + b x over the plot, labelled beside its right end.
struct Line {
  std::string name, label;
  LineStyle style;
  double a = 0, b = 0;
};

struct LegendEntry {
  std::string text, tooltip;
  LineStyle style;
  bool is_marker = false;
  Shape shape = Shape::circle;
  const char* fill = "black";
};

struct Plot {
  Plot(std::string t, std::string x, std::string y) : title(std::move(t)), xlabel(std::move(x)), ylabel(std::move(y)) {}
  std::string title, xlabel, ylabel;
  std::vector<Curve> curves;
  std::vector<Mark> marks;
  std::vector<Line> lines;
  std::vector<std::pair<std::string, std::pair<double, double>>> labelled;  // boxed, named points
  struct Circle {
    double centre, radius;
    LineStyle style;
    std::string tooltip;
  };
  std::vector<Circle> circles;
  std::vector<LegendEntry> legend;
  bool equal_axes = false;  // Mohr circles: one kPa is as long on both axes
  bool from_zero = false;

  // The picture written into `out`; the curves, which hold most of its
  // bytes, a coordinate at a time.
  void svg(text::Out& out) const;
};


}  // namespace velmor::writers
