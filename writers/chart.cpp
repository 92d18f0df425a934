#include "writers/chart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "text/escape.hpp"
#include "text/number.hpp"
#include "text/out.hpp"

namespace velmor::writers {
namespace {

// Colours that stay apart for colour-blind readers; dashes keep the tests
// apart in black-and-white print. Black and greys are kept for fitted lines.
const char* const kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                "#E69F00", "#56B4E9", "#882255", "#117733"};
const char* const kDashes[] = {"", "6,3", "2,2", "8,3,2,3", "4,4", "10,4", "1,3", "12,3,3,3"};
const char* const kFitColours[] = {"#222222", "#777777", "#444444", "#999999"};
const char* const kFitDashes[] = {"10,3", "3,3", "10,3,2,3", "14,4,4,4"};


std::string esc(const std::string& s) { return text::xml_text(s); }

std::string num(double v) { return text::fixed(v, 2); }

std::string tick_label(double v, double step) {
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return text::fixed(std::fabs(v) < step * 1e-9 ? 0.0 : v, std::min(decimals, 6));
}

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks.
double nice_step(double span) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / 5;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / p;
  return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
}

// Width of a text in pixels at a font size: a generous average of a
// sans-serif face (wide capitals included), so that nothing is cut.
double text_width(const std::string& s, double size) {
  std::size_t chars = 0;
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  return static_cast<double>(chars) * size * 0.62;
}

std::string stroke(const LineStyle& st, double width = 1.8) {
  std::string s = " stroke=\"" + std::string(st.colour) + "\" stroke-width=\"" + num(width) + "\" fill=\"none\"";
  if (*st.dash) s += " stroke-dasharray=\"" + std::string(st.dash) + "\"";
  return s;
}

std::string marker(Shape shape, double x, double y, const char* fill) {
  const std::string f = " fill=\"" + std::string(fill) + "\" stroke=\"black\" stroke-width=\"0.8\"";
  switch (shape) {
    case Shape::circle:
      return "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"4\"" + f + "/>";
    case Shape::square:
      return "<rect x=\"" + num(x - 3.5) + "\" y=\"" + num(y - 3.5) + "\" width=\"7\" height=\"7\"" + f + "/>";
    case Shape::triangle:
      return "<path d=\"M " + num(x) + " " + num(y - 4.5) + " L " + num(x + 4.5) + " " + num(y + 3.5) + " L " +
             num(x - 4.5) + " " + num(y + 3.5) + " Z\"" + f + "/>";
    case Shape::diamond:
      return "<path d=\"M " + num(x) + " " + num(y - 5) + " L " + num(x + 5) + " " + num(y) + " L " + num(x) + " " +
             num(y + 5) + " L " + num(x - 5) + " " + num(y) + " Z\"" + f + "/>";
    case Shape::cross:
      return "<path d=\"M " + num(x - 4) + " " + num(y - 4) + " L " + num(x + 4) + " " + num(y + 4) + " M " +
             num(x - 4) + " " + num(y + 4) + " L " + num(x + 4) + " " + num(y - 4) +
             "\" stroke=\"black\" stroke-width=\"1.6\"/>";
  }
  return {};
}

}  // namespace

const Shape kShapes[5] = {Shape::circle, Shape::square, Shape::triangle, Shape::diamond, Shape::cross};

std::string fixed_or_dash(double v, int d) { return std::isfinite(v) ? text::fixed(v, d) : "-"; }

LineStyle test_style(std::size_t position) {
  // Eight colours and eight dashes: the dash moves on after each eight tests,
  // so that no two of the first 64 tests look the same.
  return {kColours[position % 8], kDashes[(position + position / 8) % 8]};
}

LineStyle fit_style(std::size_t k) { return {kFitColours[k % 4], kFitDashes[k % 4]}; }

std::vector<std::size_t> thinned(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<std::size_t>& keep, std::size_t max_points) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<std::size_t> out;
  if (n <= max_points || max_points < 2) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(i);
    return out;
  }
  std::set<std::size_t> pick(keep.begin(), keep.end());
  // The peak of y always stays, so that the curve reaches its maximum.
  std::size_t peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(y[i]) && (!std::isfinite(y[peak]) || y[i] > y[peak])) peak = i;
  }
  pick.insert(peak);
  pick.insert(0);
  pick.insert(n - 1);
  const std::size_t room = max_points > pick.size() ? max_points - pick.size() : 1;
  const double step = static_cast<double>(n - 1) / static_cast<double>(room);
  for (std::size_t k = 0; k <= room; ++k) pick.insert(std::min(n - 1, static_cast<std::size_t>(std::lround(static_cast<double>(k) * step))));
  for (std::size_t i : pick) {
    if (i < n) out.push_back(i);
  }
  return out;
}

// The ticks from `from` to `to` (within a rounding error) every `step`. On
// axes of values far beyond any measurement (a damaged data file) a step can
// be lost against the size of the values, or the span hold millions of
// steps: the ticks stop where the next one would not move, and after 200.
std::vector<double> ticks(double from, double to, double step) {
  std::vector<double> out;
  for (double x = from; x <= to + step * 1e-9 && out.size() < 200; x += step) {
    out.push_back(x);
    if (!(x + step > x)) break;
  }
  return out;
}

void Plot::svg(text::Out& out) const {
  const double L = 70, T = 44, B = 52, pw = 520;
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  auto take = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x); x1 = std::max(x1, x);
    y0 = std::min(y0, y); y1 = std::max(y1, y);
  };
  for (const auto& c : curves) for (const auto& p : c.points) take(p.first, p.second);
  for (const auto& m : marks) take(m.x, m.y);
  for (const auto& m : labelled) take(m.second.first, m.second.second);
  for (const auto& c : circles) {
    take(c.centre - c.radius, 0);
    take(c.centre + c.radius, c.radius);
  }
  if (!std::isfinite(x0)) { x0 = 0; x1 = 1; y0 = 0; y1 = 1; }
  if (from_zero) { x0 = std::min(x0, 0.0); y0 = std::min(y0, 0.0); }
  if (x1 - x0 <= 0) x1 = x0 + 1;
  if (y1 - y0 <= 0) y1 = y0 + 1;
  // A margin, so that marks and their labels stay inside the frame.
  y1 += 0.08 * (y1 - y0);
  x1 += 0.04 * (x1 - x0);
  double xs = nice_step(x1 - x0), ys = nice_step(y1 - y0);
  if (equal_axes) xs = ys = nice_step(x1 - x0);
  x0 = std::floor(x0 / xs) * xs; x1 = std::ceil(x1 / xs) * xs;
  y0 = std::floor(y0 / ys) * ys; y1 = std::ceil(y1 / ys) * ys;
  const double sx = pw / (x1 - x0);
  // Equal scales: the height follows from the circles (the largest radius
  // and a margin), at the same kPa per pixel as the width.
  const double ph = equal_axes ? (y1 - y0) * sx : 330;
  const double sy = equal_axes ? sx : ph / (y1 - y0);
  auto X = [&](double x) { return L + (x - x0) * sx; };
  auto Y = [&](double y) { return T + ph - (y - y0) * sy; };

  double legend_w = 0;
  for (const auto& e : legend) legend_w = std::max(legend_w, text_width(e.text, 11));
  const double LX = L + pw + 20;
  // The key of the fitted lines goes under the frame, where no line of the
  // plot can cross it.
  double key_w = 0;
  for (const auto& l : lines) key_w = std::max(key_w, text_width(l.name + ": " + l.label, 10));
  const double key_h = lines.empty() ? 0 : 15.0 * static_cast<double>(lines.size()) + 6;
  const double W = std::max({LX + 46 + legend_w + 12, text_width(title, 13) + 40, L + key_w + 62});
  const double H = std::max(T + ph + B + (lines.empty() ? 0 : key_h + 8), T + 18.0 * static_cast<double>(legend.size()) + 20);

  std::string o = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(W) + "\" height=\"" + num(H) +
                  "\" viewBox=\"0 0 " + num(W) + " " + num(H) +
                  "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"12\">\n";
  o += "<rect x=\"0\" y=\"0\" width=\"" + num(W) + "\" height=\"" + num(H) + "\" fill=\"white\"/>\n";
  o += "<text x=\"" + num(L) + "\" y=\"24\" font-size=\"13\" font-weight=\"bold\">" + esc(title) + "</text>\n";
  o += "<g stroke=\"#cccccc\" stroke-width=\"0.5\">\n";
  for (double x : ticks(x0, x1, xs)) {
    o += "<line x1=\"" + num(X(x)) + "\" y1=\"" + num(T) + "\" x2=\"" + num(X(x)) + "\" y2=\"" + num(T + ph) + "\"/>\n";
  }
  for (double y : ticks(y0, y1, ys)) {
    o += "<line x1=\"" + num(L) + "\" y1=\"" + num(Y(y)) + "\" x2=\"" + num(L + pw) + "\" y2=\"" + num(Y(y)) + "\"/>\n";
  }
  o += "</g>\n<g font-size=\"11\">\n";
  for (double x : ticks(x0, x1, xs)) {
    o += "<text x=\"" + num(X(x)) + "\" y=\"" + num(T + ph + 15) + "\" text-anchor=\"middle\">" + tick_label(x, xs) + "</text>\n";
  }
  for (double y : ticks(y0, y1, ys)) {
    o += "<text x=\"" + num(L - 6) + "\" y=\"" + num(Y(y) + 4) + "\" text-anchor=\"end\">" + tick_label(y, ys) + "</text>\n";
  }
  o += "</g>\n";
  o += "<text x=\"" + num(L + pw / 2) + "\" y=\"" + num(T + ph + 38) + "\" text-anchor=\"middle\">" + esc(xlabel) + "</text>\n";
  o += "<text transform=\"translate(18," + num(T + ph / 2) + ") rotate(-90)\" text-anchor=\"middle\">" + esc(ylabel) + "</text>\n";
  // The data, clipped to the frame.
  o += "<svg class=\"area\" x=\"" + num(L) + "\" y=\"" + num(T) + "\" width=\"" + num(pw) + "\" height=\"" + num(ph) +
       "\" viewBox=\"" + num(L) + " " + num(T) + " " + num(pw) + " " + num(ph) + "\" data-x0=\"" + num(x0) +
       "\" data-x1=\"" + num(x1) + "\" data-y0=\"" + num(y0) + "\" data-y1=\"" + num(y1) + "\">\n";
  out.put(o);
  o.clear();
  for (const auto& c : curves) {
    auto finite = [](const std::pair<double, double>& p) { return std::isfinite(p.first) && std::isfinite(p.second); };
    if (std::none_of(c.points.begin(), c.points.end(), finite)) continue;
    out.put("<polyline class=\"test\" points=\"");
    bool first = true;
    for (const auto& p : c.points) {
      if (!finite(p)) continue;
      if (!first) out.put(' ');
      first = false;
      out.fixed(X(p.first), 2);
      out.put(',');
      out.fixed(Y(p.second), 2);
    }
    out.put("\"");
    out.put(stroke(c.style));
    out.put("><title>");
    out.xml(c.tooltip);
    out.put("</title></polyline>\n");
  }
  for (const auto& c : circles) {
    if (!std::isfinite(c.centre) || !std::isfinite(c.radius) || c.radius <= 0) continue;
    o += "<path class=\"test circle\" d=\"M " + num(X(c.centre - c.radius)) + " " + num(Y(0)) + " A " +
         num(c.radius * sx) + " " + num(c.radius * sy) + " 0 0 1 " + num(X(c.centre + c.radius)) + " " + num(Y(0)) +
         "\"" + stroke(c.style) + " data-rx=\"" + num(c.radius * sx) + "\" data-ry=\"" + num(c.radius * sy) +
         "\"><title>" + esc(c.tooltip) + "</title></path>\n";
  }
  for (const auto& l : lines) {
    // From the left edge (or the origin) to the right edge of the frame.
    const double xa = std::max(x0, from_zero ? 0.0 : x0), xb = x1;
    const double ya = l.a + l.b * xa, yb = l.a + l.b * xb;
    if (!std::isfinite(ya) || !std::isfinite(yb)) continue;
    o += "<line class=\"fit\" x1=\"" + num(X(xa)) + "\" y1=\"" + num(Y(ya)) + "\" x2=\"" + num(X(xb)) + "\" y2=\"" +
         num(Y(yb)) + "\"" + stroke(l.style, 1.4) + "><title>" + esc(l.name + ": " + l.label) + "</title></line>\n";
  }
  for (const auto& m : marks) {
    if (std::isfinite(m.x) && std::isfinite(m.y)) {
      o += "<g class=\"failure\"><title>" + esc(m.tooltip) + "</title>" + marker(m.shape, X(m.x), Y(m.y), m.fill) + "</g>\n";
    }
  }
  o += "</svg>\n";
  o += "<rect x=\"" + num(L) + "\" y=\"" + num(T) + "\" width=\"" + num(pw) + "\" height=\"" + num(ph) +
       "\" fill=\"none\" stroke=\"black\"/>\n";
  for (const auto& m : labelled) {
    if (!std::isfinite(m.second.first) || !std::isfinite(m.second.second)) continue;
    o += "<rect x=\"" + num(X(m.second.first) - 5) + "\" y=\"" + num(Y(m.second.second) - 5) +
         "\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    o += "<text x=\"" + num(X(m.second.first) + 8) + "\" y=\"" + num(Y(m.second.second) - 8) + "\">" + esc(m.first) + "</text>\n";
  }
  // The fitted lines named with their c′ and φ′ under the frame, each
  // beside a sample of its line.
  if (!lines.empty()) {
    const double top = T + ph + B;
    o += "<rect x=\"" + num(L + 6) + "\" y=\"" + num(top) + "\" width=\"" + num(key_w + 52) + "\" height=\"" +
         num(key_h) + "\" fill=\"white\" stroke=\"#999999\"/>\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double y = top + 12 + 15.0 * static_cast<double>(i);
      o += "<line x1=\"" + num(L + 12) + "\" y1=\"" + num(y - 4) + "\" x2=\"" + num(L + 46) + "\" y2=\"" + num(y - 4) +
           "\"" + stroke(lines[i].style, 1.4) + "/>";
      o += "<text class=\"fit-label\" x=\"" + num(L + 52) + "\" y=\"" + num(y) + "\" font-size=\"10\">" +
           esc(lines[i].name + ": " + lines[i].label) + "</text>\n";
    }
  }
  // Legend, right of the frame; its width follows from its longest text.
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const LegendEntry& e = legend[i];
    const double y = T + 8 + 18.0 * static_cast<double>(i);
    o += "<g class=\"legend\">";
    if (!e.tooltip.empty()) o += "<title>" + esc(e.tooltip) + "</title>";
    if (e.is_marker) {
      o += marker(e.shape, LX + 20, y, e.fill);
    } else {
      o += "<line x1=\"" + num(LX) + "\" y1=\"" + num(y) + "\" x2=\"" + num(LX + 38) + "\" y2=\"" + num(y) + "\"" +
           stroke(e.style) + "/>";
    }
    o += "<text x=\"" + num(LX + 46) + "\" y=\"" + num(y + 4) + "\" font-size=\"11\">" + esc(e.text) + "</text></g>\n";
  }
  o += "</svg>\n";
  out.put(o);
}

}  // namespace velmor::writers
