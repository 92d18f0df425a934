/*
 * Renders the saturation and consolidation stages of one test model as an HTML fragment, with one
 * inline SVG chart for each consolidation stage. stages_html writes the optional saturation
 * section, then, for each consolidation stage, a paragraph, a figure built by consolidation_svg
 * and a table of derived values. It ends with a table of the specimen state after the last stage.
 * consolidation_svg_name names the same chart as a file and adds a stage number only when there
 * are several stages. Missing or non-finite numbers are printed as an en dash, so every table cell
 * has content.
 */
#include <cmath>
#include <cstdio>

#include "text/escape.hpp"
#include "text/number.hpp"
#include "text/out.hpp"
#include "writers/chart.hpp"
#include "writers/stage_outputs.hpp"

namespace velmor::writers {
namespace {

// HTML entity for an en dash, shown wherever a number is absent or not finite.
constexpr const char* kDash = "&#8211;";

// NaN or infinity prints the dash instead of digits; d is the number of decimal places.
std::string num(double v, int d) { return std::isfinite(v) ? text::fixed_shown(v, d) : kDash; }
// An empty optional also prints the dash.
std::string num(const std::optional<double>& v, int d) { return v ? num(*v, d) : kDash; }

std::string saturation_section(const results::SaturationStage& s) {
  std::string o = "<h3>Saturation</h3>\n";
  // The closing "Final B value" sentence is only written after the table, so with no steps B_final
  // never appears.
  if (s.steps.empty()) {
    o += "<p>No B check in the saturation readings: no increment of cell pressure with the back pressure held "
         "within 1 kPa.</p>\n";
  } else {
    o += "<table>\n<tr><th>Check</th><th>Time [min]</th><th>Cell pressure before [kPa]</th>"
         "<th>Cell pressure after [kPa]</th><th>Back pressure [kPa]</th><th>Pore pressure before [kPa]</th>"
         "<th>Pore pressure after [kPa]</th><th>\xCE\x94u [kPa]</th><th>\xCE\x94\xCF\x83<sub>3</sub> [kPa]</th>"
         "<th>B</th></tr>\n";
    // Checks are numbered from 1. Δu and Δσ3 are worked out here from the before and after
    // readings, but B is printed as stored. For example, cell 300→350 kPa and u 290→338 kPa show
    // Δσ3 50.0 and Δu 48.0.
    for (std::size_t k = 0; k < s.steps.size(); ++k) {
      const results::BCheck& b = s.steps[k];
      o += "<tr><td>" + std::to_string(k + 1) + "</td><td>" + num(b.time_min, 1) + "</td><td>" +
           num(b.cell_before_kpa, 1) + "</td><td>" + num(b.cell_after_kpa, 1) + "</td><td>" + num(b.back_kpa, 1) +
           "</td><td>" + num(b.u_before_kpa, 1) + "</td><td>" + num(b.u_after_kpa, 1) + "</td><td>" +
           num(b.u_after_kpa - b.u_before_kpa, 1) + "</td><td>" + num(b.cell_after_kpa - b.cell_before_kpa, 1) +
           "</td><td>" + num(b.B, 2) + "</td></tr>\n";
    }
    o += "</table>\n<p>B = \xCE\x94u / \xCE\x94\xCF\x83<sub>3</sub>, with u read at the end of each hold. "
         "Final B value " + num(s.B_final, 2) + ".</p>\n";
  }
  // The volume-change clause is appended only when s.volume_change_cm3 tests true; the sentence
  // always ends with a full stop either way.
  o += "<p>At the end of saturation: cell pressure " + num(s.cell_end_kpa, 1) + " kPa, back pressure " +
       num(s.back_end_kpa, 1) + " kPa, pore pressure " + num(s.u_end_kpa, 1) + " kPa" +
       (s.volume_change_cm3 ? "; volume change " + num(s.volume_change_cm3, 2) +
                                  " cm\xC2\xB3, counted into the specimen that consolidation and shearing start from"
                            : std::string()) +
       ".</p>\n";
  return o;
}

}  // namespace

// stage is zero-based and is printed one-based, and %02d pads the test number. Test 7, stage index
// 1 of three, gives "test-07-consolidation-2.svg".
std::string consolidation_svg_name(const results::TestModel& m, std::size_t stage) {
  char b[64];
  if (m.stages.consolidations.size() > 1) {
    std::snprintf(b, sizeof b, "test-%02d-consolidation-%zu.svg", m.number, stage + 1);
  } else {
    std::snprintf(b, sizeof b, "test-%02d-consolidation.svg", m.number);
  }
  return b;
}

// stage must be a valid index into consolidations, because operator[] does no bounds check.
std::string consolidation_svg(const results::TestModel& m, std::size_t stage) {
  const results::ConsolidationStage& c = m.stages.consolidations[stage];
  const std::string of = m.stages.consolidations.size() > 1 ? ", stage " + std::to_string(stage + 1) : std::string();
  Plot p{"Test " + std::to_string(m.number) + ": consolidation" + of, "\xE2\x88\x9A" "time [min\xC2\xBD]",
         "Volume change [cm\xC2\xB3]"};
  p.from_zero = true;
  Curve readings{"readings", "volume change against root time", test_style(0), {}};
  // Each point is (√t, ΔV), so 16 min plots at x = 4. volume_change_cm3 must be at least as long
  // as time_min, since both are indexed by i.
  for (std::size_t i = 0; i < c.time_min.size(); ++i) {
    readings.points.emplace_back(std::sqrt(c.time_min[i]), c.volume_change_cm3[i]);
  }
  p.curves.push_back(std::move(readings));
  p.legend.push_back({"readings", "volume change against root time", test_style(0)});
  // With a fit present, two straight lines are drawn: the early fit with intercept a and slope b,
  // and a horizontal line at end_cm3 with slope 0.
  if (c.line) {
    const LineStyle early = fit_style(0), end = fit_style(1);
    // Named in the key under the frame with their equations.
    const double a = c.line->intercept_cm3, b = c.line->slope_cm3_per_root_min;
    // The sign and the slope's magnitude are written separately, so b = −0.1234 reads "ΔV = a −
    // 0.1234 √t cm³" and never shows "+ −".
    p.lines.push_back({"line through the " + std::to_string(c.line->readings) + " early readings",
                       "\xCE\x94V = " + text::fixed_shown(a, 3) + (b < 0 ? " \xE2\x88\x92 " : " + ") +
                           text::fixed(std::fabs(b), 4) + " \xE2\x88\x9At cm\xC2\xB3",
                       early, a, b});
    p.lines.push_back({"end of consolidation", "\xCE\x94V = " + text::fixed(c.line->end_cm3, 3) + " cm\xC2\xB3", end,
                       c.line->end_cm3, 0});
  }
  if (c.t100_min) {
    const double root = std::sqrt(*c.t100_min);
    // The label sits at root time and at the total volume change of the stage, not at the fitted
    // end line.
    p.labelled.push_back({"t100 = " + text::fixed(*c.t100_min, 1) + " min", {root, c.volume_change_cm3_total}});
  }
  // The SVG is written through text::Out into the FILE handed over by text::capture, and capture's
  // string result is returned.
  return text::capture([&p](std::FILE* f) {
    text::Out out(f);
    p.svg(out);
    return out.flush();
  });
}

// figures is read and advanced by one per consolidation stage, so numbering continues from the
// caller. rate_used_pct_h is shown and checked only for the last stage.
std::string stages_html(const results::TestModel& m, int& figures, const std::optional<double>& rate_used_pct_h) {
  std::string o;
  if (m.stages.saturation) o += saturation_section(*m.stages.saturation);
  const std::vector<results::ConsolidationStage>& cs = m.stages.consolidations;
  // With no consolidation stage, only the saturation section is returned, without the
  // end-of-consolidation table.
  if (cs.empty()) return o;
  // what and unit are inserted unescaped, so labels can carry markup such as <sub>; only value
  // passes through num.
  auto row = [&](const std::string& what, const char* unit, const std::string& value) {
    o += "<tr><td class=\"t\">" + what + "</td><td class=\"t\">" + unit + "</td><td>" + value + "</td></tr>\n";
  };
  for (std::size_t k = 0; k < cs.size(); ++k) {
    const results::ConsolidationStage& c = cs[k];
    // Only the last stage leads into shearing, so it gets timing and rate rows instead of the end
    // volume and void ratio, which the closing table shows.
    const bool last = k + 1 == cs.size();
    o += (cs.size() == 1 ? std::string("<h3>Consolidation</h3>\n")
                         : "<h3>Consolidation, stage " + std::to_string(k + 1) + " of " + std::to_string(cs.size()) +
                               "</h3>\n") +
         "<p>Isotropic consolidation from an effective stress of " +
         num(c.sigma_eff_start_kpa, 1) + " kPa to " + num(c.sigma_eff_end_kpa, 1) + " kPa (cell pressure " +
         num(c.cell_kpa, 1) + " kPa, back pressure " + num(c.back_kpa, 1) + " kPa); drainage " +
         (c.drainage.empty() ? std::string("not given") : text::xml_text(c.drainage)) + "; volume change " +
         num(c.volume_change_cm3_total, 2) + " cm\xC2\xB3" +
         (c.height_change_mm ? ", height change " + num(c.height_change_mm, 3) + " mm" : std::string()) + ".</p>\n";
    // Pre-increment: a caller starting at 0 gets Figure 1 for the first stage.
    o += "<figure>\n" + consolidation_svg(m, k) + "<figcaption>Figure " + std::to_string(++figures) +
         ": Volume change against the square root of time, test " + std::to_string(m.number) +
         (cs.size() > 1 ? ", stage " + std::to_string(k + 1) : std::string()) +
         "; t100 where the line through the early readings meets the line of the end of consolidation</figcaption>\n"
         "</figure>\n";
    o += "<table>\n<tr><th class=\"t\"></th><th class=\"t\">Unit</th><th>Value</th></tr>\n";
    row("Excess pore pressure dissipated at the last reading (" + text::fixed(results::kDissipationRequiredPct, 0) +
            " % required)",
        "%", num(c.dissipation_pct, 1));
    row("t<sub>100</sub> (root-time construction)", "min", num(c.t100_min, 1));
    row("\xCE\xBB (drainage)", "", num(c.lambda, 0));
    row("c<sub>v</sub> = \xCF\x80 D\xC2\xB2 / (\xCE\xBB t<sub>100</sub>), D the initial diameter; in m\xC2\xB2/year "
        "1.652 D\xC2\xB2 / (\xCE\xBB t<sub>100</sub>) with D in mm, t<sub>100</sub> in min",
        "m\xC2\xB2/year", num(c.cv_m2_per_year, 2));
    row("m<sub>v</sub> = \xCE\xB5<sub>v</sub> / \xCE\x94\xCF\x83\xE2\x80\xB2", "m\xC2\xB2/MN", num(c.mv_m2_per_MN, 3));
    if (!last) {
      row("Volume at the end of the stage", "cm\xC2\xB3", num(c.volume_cm3, 2));
      row("Void ratio at the end of the stage", "", num(c.void_ratio, 3));
    } else {
      row("Time to failure from t<sub>100</sub>", "min", num(c.time_to_failure_min, 0));
      row("Rate of axial strain from t<sub>100</sub>", "%/h", num(c.rate_from_t100_pct_h, 2));
      row("Rate of axial strain used in shearing", "%/h", num(rate_used_pct_h, 2));
    }
    o += "</table>\n";
    if (!c.no_t100.empty()) o += "<p>No t<sub>100</sub>: " + text::xml_text(c.no_t100) + ".</p>\n";
    // The no-rate reason is printed only when a t100 exists.
    if (!c.no_rate.empty() && c.t100_min) o += "<p>No rate from t<sub>100</sub>: " + text::xml_text(c.no_rate) + ".</p>\n";
    // A 0.5 % margin applies. With a derived rate of 2.00 %/h the limit is 2.01, so 2.01 %/h is
    // not flagged but 2.02 %/h is.
    if (c.rate_from_t100_pct_h && rate_used_pct_h && *rate_used_pct_h > *c.rate_from_t100_pct_h * 1.005) {
      o += "<p><strong>Note:</strong> the specimen was sheared faster than the rate derived from t<sub>100</sub>: "
           "the pore pressure may not have equalised.</p>\n";
    }
  }
  // The closing table always describes the last stage, the state that shearing starts from.
  const results::ConsolidationStage& c = cs.back();
  o += "<h4>End of consolidation</h4>\n<table>\n<tr><th class=\"t\"></th><th class=\"t\">Unit</th><th>Value</th></tr>\n";
  row("Height", "mm", num(c.height_mm, 2));
  row("Diameter", "mm", num(c.diameter_mm, 2));
  row("Area", "mm\xC2\xB2", num(c.area_mm2, 1));
  row("Volume", "cm\xC2\xB3", num(c.volume_cm3, 2));
  row("Void ratio", "", num(c.void_ratio, 3));
  row("Water content", "%", num(c.water_content_pct, 1));
  row("Axial strain of consolidation", "%", num(c.axial_strain_pct, 2));
  row("Volumetric strain of consolidation", "%", num(c.volumetric_strain_pct, 2));
  o += "</table>\n<p>The shearing stage starts from this state of the specimen.</p>\n";
  return o;
}

}  // namespace velmor::writers
