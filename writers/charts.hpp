// Pictures of the results as SVG and the HTML page for the client.
//   per data set: q, Δu, volumetric strain and σ1′/σ3′ against axial strain
//   (all tests together, failure points marked per criterion), stress paths
//   in s′–t and p′–q with the fitted lines, Mohr circles at failure;
//   per test: its own q, Δu and volumetric strain curves.
// A test keeps one colour and one dash pattern in every picture; fitted
// lines are drawn in greys with patterns of their own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/run.hpp"

namespace velmor::results {
struct Evaluation;
}
namespace velmor::text {
class Out;
}

namespace velmor::report {

// One picture: file name (without folder) and SVG text.
using Picture = std::pair<std::string, std::string>;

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

// The tests of each data set, by their position in the run.
std::map<int, std::vector<std::size_t>> data_sets(const results::Evaluation& e);

// One picture to write: its file name and what draws its SVG text into the
// stream of an Out, when the picture is written (nothing is drawn before).
struct PictureWriter {
  std::string name;
  std::function<void(text::Out&)> draw;
};

// set-N-deviator, -pore-pressure, -volume, -ratio, -paths-st, -paths-pq and
// -mohr.svg for each data set N; they read `e`, which must outlive them.
std::vector<PictureWriter> set_picture_writers(const results::Evaluation& e);

// test-NN-deviator, -pore-pressure and -volume.svg of the test at `position`;
// they read `r` and `e`, which must outlive them.
std::vector<PictureWriter> test_picture_writers(const Results& r, const results::Evaluation& e,
                                                std::size_t position);

// Every picture of the run: those of each test, then those of each data set,
// drawn from `e`, the results model of `results` (made here when null).
std::vector<PictureWriter> picture_writers(const Results& results,
                                           std::shared_ptr<const results::Evaluation> e = nullptr);

// The same pictures with their texts.
std::vector<Picture> pictures(const Results& results);

// The report's bytes for the HTML page, a piece at a time: fills at most
// `n` bytes of `buf` and says how many (0 at the end, -1 on a read error).
using ReportReader = std::function<long(char* buf, std::size_t n)>;

// The HTML page written into `f` as it is produced, the report copied from
// `report` in pieces; false when the stream or the report fails.
bool write_html_page(std::FILE* f, const Results& results, const results::Evaluation& e,
                     const std::string& data_file, const ReportReader& report);

// The HTML page: a test report (summary, strength parameters, the set
// pictures, a section per test, the fixed-column report `report_text` last).
std::string html_page(const Results& results, const std::string& data_file, const std::string& report_text);

}  // namespace velmor::report
