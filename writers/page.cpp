// The HTML page: a test report that reads on screen and prints on A4.
#include "writers/page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

#include "text/out.hpp"

#include "model/evaluation.hpp"
#include "model/shear_start.hpp"
#include "text/escape.hpp"
#include "text/number.hpp"
#include "writers/charts.hpp"
#include "writers/stage_outputs.hpp"

namespace velmor::writers {
namespace {

using results::Evaluation;
using results::FailurePoint;
using results::Fit;

std::string esc(const std::string& s) { return text::xml_text(s); }

std::string cell(double v, int d) { return std::isfinite(v) ? text::fixed_shown(v, d) : "&#8211;"; }

// A symbol with its prime where the stresses are effective: total stresses
// carry none. Over rows of both bases the heading names both.
//   symbol("\xCF\x83" "3", true, false) -> "σ3′"   symbol("s", false, true) -> "s"
//   symbol("s", true, true)             -> "s′ or s"
std::string symbol(const std::string& base, bool effective, bool total) {
  const std::string primed = base + "\xE2\x80\xB2";
  if (effective && total) return primed + " or " + base;
  return total ? base : primed;
}



std::string opt(const std::optional<double>& v, int d) { return v ? cell(*v, d) : "&#8211;"; }

// A row of the specimen table: a quantity in its three states (null: not
// known in that state).
using Member = double results::Specimen::*;
using Measured = std::optional<double> results::Specimen::*;  // after the test: where measured
struct Row {
  const char* label;
  const char* unit;
  int decimals;
  Member initial, consolidated;
  Measured final;
};

// The specimen as a test report states it: as set up, at the end of
// consolidation (the start of shear) and after the test.
const Row kSpecimen[] = {
    {"Diameter", "mm", 1, &results::Specimen::diameter_mm, &results::Specimen::consolidated_diameter_mm, nullptr},
    {"Height", "mm", 1, &results::Specimen::height_mm, &results::Specimen::consolidated_height_mm, nullptr},
    {"Mass", "g", 2, &results::Specimen::mass_g, nullptr, nullptr},
    {"Water content", "%", 1, &results::Specimen::water_content_pct, nullptr,
     &results::Specimen::final_water_content_pct},
    {"Bulk density", "Mg/m\xC2\xB3", 3, &results::Specimen::bulk_density_mg_m3, nullptr, nullptr},
    {"Dry density", "Mg/m\xC2\xB3", 3, &results::Specimen::dry_density_mg_m3,
     &results::Specimen::consolidated_dry_density_mg_m3, nullptr},
    {"Particle density", "Mg/m\xC2\xB3", 2, &results::Specimen::particle_density_mg_m3, nullptr, nullptr},
    {"Void ratio", "", 3, &results::Specimen::void_ratio, &results::Specimen::consolidated_void_ratio, nullptr},
    {"Porosity", "", 3, &results::Specimen::porosity, &results::Specimen::consolidated_porosity, nullptr},
    {"Degree of saturation", "%", 1, &results::Specimen::saturation_pct, nullptr, nullptr},
    {"Axial strain in consolidation", "%", 2, nullptr, &results::Specimen::consolidation_axial_strain_pct, nullptr},
    {"Volumetric strain in consolidation", "%", 2, nullptr,
     &results::Specimen::consolidation_volumetric_strain_pct, nullptr},
    {"Change of void ratio", "% of initial", 1, nullptr, &results::Specimen::void_ratio_change_pct, nullptr},
    {"Change of porosity", "% of initial", 1, nullptr, &results::Specimen::porosity_change_pct, nullptr},
    {"Change of water content", "% of initial", 1, nullptr, nullptr, &results::Specimen::water_content_change_pct},
};

const char* const kDash = "&#8211;";

// A note on a failure point, in words.
std::string flag_words(const std::string& flag) {
  static const std::pair<const char*, const char*> kWords[] = {
      {results::kNoReadings, "no readings"},
      {results::kNoPositiveSigma3, "no reading with \xCF\x83\xE2\x80\xB2" "3 above 0"},
      {results::kPeakAtLastReading, "peak at the last reading"},
      {results::kEndedBeforeStrain, "test ended before this strain"},
      {results::kBeforeFirstReading, "strain before the first reading"},
      {results::kSigma3NotPositive, "\xCF\x83\xE2\x80\xB2" "3 not above 0"},
      {results::kNoPorePressure, "no pore pressure measured"},
      {results::kRatioNeedsEffective,
       "not evaluated: the principal stress ratio needs effective stresses, and this test measured no pore pressure"},
      {results::kNoShearingTimes, "the readings of shearing carry no advancing times"},
      {results::kFailureAtStartOfShear, "failure at the first reading of shearing"},
      {results::kChosenByLaboratory, "chosen by the laboratory"},
  };
  for (const auto& [name, words] : kWords) {
    if (flag == name) return words;
  }
  return esc(flag);
}

// How a group's adopted result was formed, in words.
std::string adopted_method(const Evaluation::Group& g) {
  const results::Adopted& a = *g.adopted;
  if (g.basis == results::StressBasis::total) {
    return "mean of c<sub>u</sub> = q<sub>f</sub>/2 of the tests, \xCF\x86<sub>u</sub> = 0";
  }
  if (!a.through_origin) return "least-squares s\xE2\x80\xB2\xE2\x80\x93t line with an intercept";
  std::string o = "least-squares s\xE2\x80\xB2\xE2\x80\x93t line through the origin, c\xE2\x80\xB2 = 0";
  if (a.negative_c_kpa) {
    o += ": the line with an intercept gave c\xE2\x80\xB2 = " + cell(*a.negative_c_kpa, 1) +
         " kPa, below 0, which no soil has";
  }
  return o;
}

// "text" when given, else the dash.
std::string given(const std::string& text) { return text.empty() ? std::string(kDash) : esc(text); }

// Sample reference and depth: "U12 at 6.50 m".
std::string sample_and_depth(const results::SampleId& s) {
  std::string o = s.sample.empty() ? std::string() : esc(s.sample);
  if (s.top_m) o += (o.empty() ? "at " : " at ") + cell(*s.top_m, 2) + " m";
  if (s.specimen_depth_m) o += (o.empty() ? "specimen at " : ", specimen at ") + cell(*s.specimen_depth_m, 2) + " m";
  return o.empty() ? std::string(kDash) : o;
}

// The identification of the tests, as the sheet of a test report opens.
std::string identification_block(const results::Identification& id, const char* input_label,
                                 const std::string& data_file, const std::string& report_file, bool reviewed) {
  std::string project = id.project;
  if (!id.project_name.empty()) project += (project.empty() ? "" : " \xE2\x80\x93 ") + id.project_name;
  auto row = [](const char* label, const std::string& value) {
    return std::string("<tr><th class=\"t\">") + label + "</th><td class=\"t\">" + value + "</td></tr>\n";
  };
  return "<table class=\"sheet\">\n" + row("Laboratory", given(id.laboratory)) + row("Client", given(id.client)) +
         row("Project", given(project)) + row("Location", given(id.sample.location)) +
         row("Sample and depth", sample_and_depth(id.sample)) + row("Description", given(id.sample.description)) +
         row("Report number", given(id.report_number)) + row("Date of issue", given(id.issued)) +
         row("Test method", esc(id.standard_followed())) + row(input_label, esc(data_file)) +
         (report_file.empty() ? std::string()
                              : row("Report of the reduction",
                                    esc(report_file) + " (fixed-column text, in its own file" +
                                        (reviewed ? "; it gives the reduction before the laboratory's review: the "
                                                    "criterion's failure readings and every test"
                                                  : "") +
                                        ")")) +
         row("Evaluated with", std::string("velmor3 ") + VELMOR3_VERSION) + "</table>\n";
}

// How a test was run, as the laboratory recorded it, and its sketch after
// failure as a numbered figure. The sketch is embedded as a data: URL in an
// <img>: a browser shows an SVG there as a still picture, running none of
// its scripts and fetching nothing it links to.
std::string test_record(const results::TestRecord& r, int test, int& figures) {
  std::string o;
  auto row = [&](const char* label, const std::string& value) {
    if (!value.empty()) o += std::string("<tr><th class=\"t\">") + label + "</th><td class=\"t\">" + esc(value) + "</td></tr>\n";
  };
  row("Date of test", r.date);
  row("Operator", r.operator_name);
  row("Apparatus", r.apparatus);
  row("Specimen preparation", r.preparation);
  row("Orientation", r.orientation);
  row("Mode of failure", r.failure_mode);
  if (!o.empty()) o = "<table class=\"sheet record\">\n" + o + "</table>\n";
  if (!r.sketch.empty()) {
    const std::string words = "Sketch of the specimen after failure, test " + std::to_string(test);
    o += "<figure class=\"sketch\">\n<img src=\"data:" + r.sketch.media_type + ";base64," +
         text::base64(r.sketch.bytes) + "\" alt=\"" + esc(words) + "\"/>\n<figcaption>Figure " +
         std::to_string(++figures) + ": " + esc(words) + " (" + esc(r.sketch.file) + ")</figcaption>\n</figure>\n";
  }
  return o;
}

// The lines a laboratory signs.
std::string signatures(const results::Identification& id) {
  auto line = [](const char* what, const std::string& who) {
    return std::string("<tr><th class=\"t\">") + what + "</th><td class=\"t name\">" + esc(who) +
           "</td><th class=\"t\">Signature</th><td class=\"sign\"></td><th class=\"t\">Date</th>"
           "<td class=\"sign\"></td></tr>\n";
  };
  return "<div class=\"signatures\">\n<table class=\"signatures\">\n" + line("Checked by", id.checked_by) +
         line("Approved by", id.approved_by) + "</table>\n</div>\n";
}

// A test's flags in words, joined; `full`: as a sentence, else the short
// list of a summary row.
std::string flag_list(const std::vector<results::TestFlag>& flags, bool full) {
  std::string o;
  for (const results::TestFlag& f : flags) {
    if (!o.empty()) o += full ? "; " : "<br/>";
    o += esc(f.words);
  }
  return o;
}

// The conditions of shearing and the corrections of a test, in words with
// the values used; `f` is the failure point at the first criterion.
std::string conditions(const results::TestModel& m, const FailurePoint& f) {
  const results::Corrections& c = m.corrections;
  std::string o = "<h3>Test conditions</h3>\n<ul>\n<li>Cell pressure " + cell(m.cell_pressure_kpa, 1) + " kPa";
  if (m.pore_pressures() && !m.pore_measured()) {
    const double u0 = m.specimen.pore_pressure_start_kpa;
    o += "; no pore pressure measured: drained shearing, the pore pressure taken as the back pressure " +
         cell(u0, 1) + " kPa; effective cell pressure " + cell(m.cell_pressure_kpa - u0, 1) + " kPa.</li>\n";
  } else if (m.pore_pressures()) {
    const double u0 = m.specimen.pore_pressure_start_kpa;
    o += "; pore pressure at the start of shear (back pressure) " + cell(u0, 1) +
         " kPa; effective cell pressure " + cell(m.cell_pressure_kpa - u0, 1) + " kPa.</li>\n";
  } else {
    o += "; no pore pressure measured.</li>\n";
  }
  // As the readings show it up to failure; the rate the press was set to,
  // where the data file gives it, beside.
  const double set_rate = c.set_rate_of_strain_pct_h;
  o += "<li>";
  if (f.rate_of_strain_pct_h && f.time_to_failure_h) {
    o += "Rate of axial strain " + cell(*f.rate_of_strain_pct_h, 2) + " %/h over the readings of shearing up to "
         "failure; time to failure " + cell(*f.time_to_failure_h, 2) + " h from the first reading of shearing "
         "(reading " + std::to_string(f.shear_start_reading) + ")";
  } else {
    std::string why = "no failure point";
    for (const std::string& fl : f.flags) {
      if (fl == results::kNoShearingTimes || fl == results::kFailureAtStartOfShear) why = flag_words(fl);
    }
    o += "Rate of axial strain and time to failure not given: " + why;
  }
  if (set_rate > 0) o += "; the press was set to " + cell(set_rate, 2) + " %/h";
  o += ".</li>\n</ul>\n<h3>Corrections applied</h3>\n<ul>\n";
  const bool at_failure = f.defined;
  if (c.membrane_modulus_kn_m > 0) {
    // The data file gives the membrane's perimeter, and its reduction also
    // takes the membrane's hoop stress off the cell pressure; a logger's
    // test is corrected by 4 E t ε / D on the diameter at the start of shear.
    const bool logger = m.from_logger_export();
    o += "<li>Membrane: extension modulus " + cell(c.membrane_modulus_kn_m, 3) + " kN/m, " +
         (logger ? "specimen diameter " : "membrane perimeter ") + cell(c.membrane_dimension_mm, 2) + " mm" +
         (at_failure ? "; at failure " + cell(f.membrane_kpa, 1) + " kPa off the deviator stress" : std::string()) +
         (logger ? "" : "; \xCF\x83<sub>3</sub> is corrected for the membrane too") + ".</li>\n";
  } else {
    o += "<li>Membrane: none applied (no membrane modulus given).</li>\n";
  }
  if (c.drains_perimeter_mm > 0) {
    o += "<li>Filter-paper side drains: " + cell(c.drains_perimeter_mm, 1) + " mm of the perimeter covered, " +
         cell(c.drains_load_kn_m, 3) + " kN/m when fully mobilised (beyond 2.5 % strain)" +
         (at_failure ? "; at failure " + cell(f.filter_kpa, 1) + " kPa off the deviator stress" : std::string()) +
         ".</li>\n";
  } else {
    o += "<li>Side drains: none applied.</li>\n";
  }
  const std::string cylinder =
      "as a right cylinder, A = A<sub>c</sub> (1 + \xCE\x94V/V<sub>c</sub>) / (1 \xE2\x88\x92 "
      "\xCE\xB5<sub>a</sub>), A<sub>c</sub> and V<sub>c</sub> at the end of consolidation";
  if (c.shear_plane_from_reading > 0) {
    o += "<li>Area: " + cylinder + ", up to reading " + std::to_string(c.shear_plane_from_reading - 1) +
         "; from reading " + std::to_string(c.shear_plane_from_reading) +
         " after the shear plane inclined at " + cell(c.plane_inclination_deg, 1) +
         "\xC2\xB0 to the horizontal (the overlap of the two halves sliding on it).</li>\n";
  } else {
    o += "<li>Area: " + cylinder + ", throughout.</li>\n";
  }
  if (m.from_logger_export()) {
    o += "<li>Ram: the axial load as the logger's load channel recorded it; no ram correction applied.</li>\n";
  } else if (c.ram_thrust_deducted) {
    o += "<li>Ram: the thrust of the cell pressure on the ram (area " + cell(c.ram_area_mm2, 0) +
         " mm\xC2\xB2) taken off the axial load.</li>\n";
  } else {
    o += "<li>Ram: load readings taken with the ram under cell pressure; the ram's weight (" +
         cell(c.ram_weight_n, 1) + " N) taken off the axial load.</li>\n";
  }
  return o + "</ul>\n";
}

// A figure, numbered in the order of the page, with its caption.
void figure(text::Out& out, const PictureWriter& p, int& number) {
  out.put("<figure>\n");
  p.draw(out);
  out.put("<figcaption>Figure ");
  out.integer(++number);
  out.put(": ");
  out.xml(p.caption);
  out.put("</figcaption>\n</figure>\n");
}

const char* kStyle =
    "body { font-family: Helvetica, Arial, sans-serif; margin: 1.5em auto; max-width: 180mm; color: #111;"
    " font-size: 10pt; }\n"
    "h1 { font-size: 16pt; } h2 { font-size: 13pt; } h3 { font-size: 11pt; }\n"
    "table { border-collapse: collapse; margin: 0.6em 0; max-width: 100%; }\n"
    "th, td { border: 1px solid #999; padding: 0.15em 0.4em; text-align: right; font-size: 8.5pt; }\n"
    "th { background: #eee; } td.t, th.t { text-align: left; }\n"
    "table.sheet { width: 100%; } table.sheet th { width: 30%; }\n"
    "table.signatures { width: 100%; margin-top: 2em; } table.signatures td.sign { width: 22%; height: 2.4em; }\n"
    "table.signatures td.name { width: 25%; }\n"
    "ul { padding-left: 1.2em; } li { margin: 0.15em 0; }\n"
    "tr, li, figure, table.sheet, table.signatures { page-break-inside: avoid; break-inside: avoid; }\n"
    "h2, h3 { page-break-after: avoid; break-after: avoid; }\n"
    "figure { margin: 0.8em 0; }\n"
    "figcaption { font-size: 8pt; color: #555; }\n"
    "svg { max-width: 100%; height: auto; }\n"
    "figure.sketch img { max-width: 100%; max-height: 120mm; }\n"
    ".titles { font-family: monospace; white-space: pre-wrap; }\n"
    ".flag { color: #a40000; } td.flag { font-size: 7.5pt; }\n"
    "@media print { body { margin: 0; max-width: none; } section { page-break-before: always; break-before: page; }"
    // The widest tables (a summary of many columns) stay within the 180 mm
    // of an A4 page between its margins.
    " th, td { font-size: 7.5pt; padding: 0.1em 0.25em; } }\n";

// The printed page: A4, a running header of laboratory and report number,
// "Page N of M" in the footer.
std::string page_style(const results::Identification& id) {
  std::string head = id.laboratory;
  if (!id.report_number.empty()) head += (head.empty() ? "Report " : " \xE2\x80\x94 report ") + id.report_number;
  return "@page { size: A4; margin: 18mm 15mm;\n"
         "  @top-left { content: \"" + text::css_string(head) + "\"; font: 8pt Helvetica, Arial, sans-serif; }\n"
         "  @top-right { content: \"Triaxial compression tests\"; font: 8pt Helvetica, Arial, sans-serif; }\n"
         "  @bottom-center { content: \"Page \" counter(page) \" of \" counter(pages);"
         " font: 8pt Helvetica, Arial, sans-serif; } }\n";
}

// Which stress bases occur among the groups of an evaluation.
struct Bases {
  bool effective = false, total = false;
};
Bases group_bases(const Evaluation& e) {
  Bases b;
  for (const Evaluation::Group& g : e.groups) {
    (g.basis == results::StressBasis::total ? b.total : b.effective) = true;
  }
  return b;
}

// The head of the page and the identification of the tests, then what the
// run could not do: ended early, titles that did not decode.
std::string opening(const results::Results& r, const std::string& data_file, const std::string& report_file) {
  const Evaluation& e = r.evaluation();
  const results::Identification& id = r.identification();
  // The tests of a test sheet are those of the logger's exports it names.
  const bool from_sheet = !e.tests.empty() && e.tests[0].from_logger_export();
  std::string o = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                  "<meta charset=\"utf-8\"/>\n<meta name=\"generator\" content=\"velmor3 " VELMOR3_VERSION "\"/>\n<title>Triaxial tests: " + esc(data_file) + "</title>\n<style>\n" +
                  kStyle + page_style(id) + "</style>\n</head>\n<body>\n<h1>Triaxial compression tests</h1>\n" +
                  identification_block(id, from_sheet ? "Test sheet" : "Data file", data_file, report_file,
                                       !e.review.empty());
  if (!r.error().empty()) o += "<p><strong>The run ended early: " + esc(r.error()) + ".</strong></p>\n";
  if (!r.text_problems().empty()) {
    o += "<p>Titles decoded from " + esc(r.encoding()) + "; bytes that could not be decoded are shown as \xEF\xBF\xBD in";
    for (std::size_t i = 0; i < r.text_problems().size(); ++i) {
      const results::TextProblem& p = r.text_problems()[i];
      o += std::string(i ? "," : "") + " test " + std::to_string(p.test) + " title line " + std::to_string(p.line);
    }
    o += ".</p>\n";
  }
  return o;
}

// Summary of all tests at the first criterion.
std::string summary(const Evaluation& e) {
  bool any_effective = false, any_total = false;
  for (const results::TestKind& k : e.kinds) {
    (k.basis == results::StressBasis::total ? any_total : any_effective) = true;
  }
  // The final B value of saturation, where a logger recorded the stage: a
  // signer reads it beside the strength it qualifies.
  bool any_b = false;
  for (const auto& m : e.tests) any_b = any_b || (m.stages.saturation && m.stages.saturation->B_final);
  // The stress each test was sheared under: σ′3c, effective at the start of
  // shearing; σ3 of a total-stress test, which has no other.
  const std::string start =
      any_effective ? "\xCF\x83\xE2\x80\xB2<sub>3c</sub>" + std::string(any_total ? " or \xCF\x83<sub>3</sub>" : "")
                    : "\xCF\x83<sub>3</sub> at the start of shearing";
  std::string o = "<h2>Summary of the tests</h2>\n<p>Failure criterion: <strong>" +
       (e.criteria.empty() ? std::string(kDash) : criterion_words(e.criteria[0])) +
       "</strong>; stresses in kPa" +
       (any_effective ? "; \xCF\x83\xE2\x80\xB2<sub>3c</sub> the effective stress at the start of shearing, the cell "
                        "pressure less the pore pressure at its first reading"
                      : std::string()) +
       (any_effective && any_total ? " (\xCF\x83<sub>3</sub>, the cell pressure, of a test without pore pressures)"
                                   : std::string()) +
       ".</p>\n<table class=\"summary\">\n<tr><th>Test</th><th class=\"t\">Title</th><th>Set</th>"
       "<th class=\"t\">Type</th><th class=\"t\">Stresses</th>"
       "<th>Cell pressure [kPa]</th><th>" + start + " [kPa]</th><th>Back pressure [kPa]</th>"
       "<th>Failure reading</th><th>Axial strain [%]</th><th>q [kPa]</th>"
       "<th>" + symbol("\xCF\x83" "3", any_effective, any_total) + "</th><th>" +
       symbol("\xCF\x83" "1", any_effective, any_total) + "</th><th>" + symbol("s", any_effective, any_total) +
       "</th><th>t</th><th>\xCE\x94u</th><th>A<sub>f</sub></th>" + (any_b ? "<th>B</th>" : "") +
       "<th class=\"t\">Notes</th></tr>\n";
  for (std::size_t t = 0; t < e.tests.size(); ++t) {
    const auto& m = e.tests[t];
    const FailurePoint& f = e.failures[0][t];
    // NaN, a dash, without a B check.
    const double b = m.stages.saturation ? m.stages.saturation->B_final.value_or(std::nan("")) : std::nan("");
    const std::string& title = m.titles[0];
    const results::TestReview* rv = e.review_of(m);
    const bool chosen = rv != nullptr && rv->failure_reading > 0;
    const bool left_out = rv != nullptr && rv->excluded;
    const results::ShearStart st = results::shear_start(e, t);
    o += "<tr><td><a href=\"#test-" + std::to_string(t + 1) + "\">" + std::to_string(m.number) + "</a></td><td class=\"t\">" +
         esc(title) + "</td><td>" + std::to_string(m.data_set) + (left_out ? " (left out)" : "") +
         "</td><td class=\"t\">" +
         results::type_name(e.kinds[t].type) + "</td><td class=\"t\">" + results::basis_name(e.kinds[t].basis) +
         "</td><td>" +
         cell(m.cell_pressure_kpa, 1) + "</td><td>" + cell(st.sigma3_kpa, 1) + "</td><td>" +
         opt(st.back_pressure_kpa, 1) + "</td><td>" +
         (f.defined && f.reading > 0 ? std::to_string(f.reading) + (chosen ? " (chosen)" : "") : "&#8211;") +
         "</td><td>" + (f.defined ? cell(f.axial_strain_pct, 2) : "&#8211;") + "</td><td>" +
         (f.defined ? cell(f.q_kpa, 1) : "&#8211;") + "</td><td>" + (f.defined ? cell(f.sigma3_eff_kpa, 1) : "&#8211;") +
         "</td><td>" + (f.defined ? cell(f.sigma1_eff_kpa, 1) : "&#8211;") + "</td><td>" +
         (f.defined ? cell(f.s_eff_kpa, 1) : "&#8211;") + "</td><td>" + (f.defined ? cell(f.t_kpa, 1) : "&#8211;") +
         "</td><td>" + (f.defined ? cell(f.du_kpa, 1) : "&#8211;") + "</td><td>" + (f.defined ? cell(f.A_f, 3) : "&#8211;") +
         "</td>" + (any_b ? "<td>" + cell(b, 2) + "</td>" : std::string()) + "<td class=\"t flag\">" +
         flag_list(e.flags[t], false) + "</td></tr>\n";
  }
  o += "</table>\n";
  return o;
}

// The result the laboratory states for each group, and how it was formed.
std::string adopted_results(const Evaluation& e) {
  const auto [groups_effective, groups_total] = group_bases(e);
  // c′ and φ′ of effective stresses; of total stresses c_u with φ_u (adopted)
  // or the total c and φ of a fitted line.
  auto strength_heading = [](const std::string& base, const std::string& undrained, bool eff, bool tot) {
    const std::string primed = base + "\xE2\x80\xB2";
    if (eff && tot) return primed + " or " + undrained;
    return tot ? undrained : primed;
  };
  std::string o = "<h2>Adopted strength parameters</h2>\n<p>One result per group of tests, at the failure criterion "
       "above. Effective stresses: the least-squares s\xE2\x80\xB2\xE2\x80\x93t line with an intercept through "
       "three tests or more, with c\xE2\x80\xB2 \xE2\x89\xA5 0 and \xCF\x86\xE2\x80\xB2 from 0 to 50\xC2\xB0; "
       "where that line gives c\xE2\x80\xB2 &lt; 0, the line through the origin (c\xE2\x80\xB2 = 0). Total "
       "stresses: the mean undrained shear strength c<sub>u</sub> = q<sub>f</sub>/2, \xCF\x86<sub>u</sub> = 0. "
       "The figures draw these lines.</p>\n<table id=\"adopted\">\n<tr><th class=\"t\">Group</th>"
       "<th class=\"t\">Stresses</th><th>" +
       strength_heading("c", "c<sub>u</sub>", groups_effective, groups_total) + " [kPa]</th><th>" +
       strength_heading("\xCF\x86", "\xCF\x86<sub>u</sub>", groups_effective, groups_total) +
       " [\xC2\xB0]</th><th>n</th><th>R\xC2\xB2</th><th class=\"t\">Method</th></tr>\n";
  for (const Evaluation::Group& g : e.groups) {
    if (g.criterion != 0) continue;
    o += "<tr><td class=\"t\">" + (g.data_set ? "set " + std::to_string(g.data_set) : std::string("all tests")) +
         "</td><td class=\"t\">" + results::basis_name(g.basis) + "</td>";
    if (g.adopted) {
      o += "<td>" + cell(g.adopted->c_kpa, 1) + "</td><td>" + cell(g.adopted->phi_deg, 1) + "</td><td>" +
           std::to_string(g.adopted->n) + "</td><td>" + opt(g.adopted->r2, 4) + "</td><td class=\"t\">" +
           adopted_method(g) + "</td></tr>\n";
    } else {
      o += "<td>&#8211;</td><td>&#8211;</td><td></td><td></td><td class=\"t\">none adopted: " + esc(g.reason) +
           "</td></tr>\n";
    }
  }
  o += "</table>\n";
  return o;
}

// A B value or a consolidation that falls short stands beside every
// adopted result that includes its test.
std::string stage_notes(const Evaluation& e) {
  std::string o;
  for (const Evaluation::Group& g : e.groups) {
    if (g.criterion != 0 || !g.adopted) continue;
    for (std::size_t t = 0; t < e.tests.size(); ++t) {
      const auto& m = e.tests[t];
      const results::TestReview* rv = e.review_of(m);
      if (e.kinds[t].basis != g.basis || (g.data_set != 0 && m.data_set != g.data_set) ||
          (rv != nullptr && rv->excluded) || !e.failures[0][t].defined) {
        continue;
      }
      for (const results::TestFlag& f : e.flags[t]) {
        if (!f.stage) continue;
        o += "<p class=\"flag\">The result of " +
             (g.data_set ? "set " + std::to_string(g.data_set) : std::string("all tests")) + " (" +
             results::basis_name(g.basis) + " stresses) includes test " + std::to_string(m.number) + ": " +
             esc(f.words) + ".</p>\n";
      }
    }
  }
  return o;
}

// The laboratory's review: what it chose stands beside the results it changed.
std::string review_notes(const Evaluation& e) {
  std::string o;
  for (std::size_t t = 0; t < e.tests.size(); ++t) {
    if (const results::TestReview* rv = e.review_of(e.tests[t])) {
      o += "<p class=\"review\">Test " + std::to_string(e.tests[t].number) + ": " + esc(results::review_words(*rv)) + ".</p>\n";
    }
  }
  return o;
}

// The pictures of each data set, a section each, numbered on from `figures`.
void set_sections(text::Out& out, const Evaluation& e, int& figures) {
  const std::vector<PictureWriter> sets = set_picture_writers(e);
  for (const auto& [set, members] : data_sets(e)) {
    out.put("<section class=\"set\">\n<h2>Data set " + std::to_string(set) + "</h2>\n");
    const std::string prefix = "set-" + std::to_string(set) + "-";
    for (const PictureWriter& p : sets) {
      if (p.name.rfind(prefix, 0) == 0) figure(out, p, figures);
    }
    out.put("</section>\n");
    (void)members;
  }
}

// The opening of test `t`'s section: its titles, the laboratory's review,
// its kind and flags, where the specimen came from and how the test was
// run, then the stages before shearing.
std::string test_opening(const Evaluation& e, std::size_t t, const results::Identification& id, int& figures) {
  const auto& m = e.tests[t];
  std::string o = "<section class=\"test\" id=\"test-" + std::to_string(t + 1) + "\">\n<h2>Test " + std::to_string(m.number) +
       " (data set " + std::to_string(m.data_set) + ")</h2>\n<p class=\"titles\">";
  for (const std::string& line : m.titles) o += esc(line) + "\n";
  o += "</p>\n";
  if (const results::TestReview* rv = e.review_of(m)) {
    std::string words = esc(results::review_words(*rv));
    words[0] = static_cast<char>(words[0] - 'a' + 'A');
    o += "<p class=\"review\">" + words + ".</p>\n";
  }
  // What the test was, and on what ground; then what contradicts it.
  o += "<p class=\"kind\">Test type " + std::string(results::type_name(e.kinds[t].type)) + " (" +
       results::basis_name(e.kinds[t].basis) + " stresses), " + esc(e.kind_statements[t].reason) + ".</p>\n";
  if (!e.flags[t].empty()) o += "<p class=\"flag\"><strong>Flagged:</strong> " + flag_list(e.flags[t], true) + ".</p>\n";
  if (id.any()) {
    // What the sheet gives of where the specimen came from; nothing when it gives none.
    const results::SampleId sample = id.of_test(m.number);
    std::string from;
    if (!sample.location.empty()) from += "Location " + esc(sample.location);
    if (const std::string sd = sample_and_depth(sample); sd != kDash) from += (from.empty() ? "Sample " : "; sample ") + sd;
    if (!sample.description.empty()) from += (from.empty() ? "" : "; ") + esc(sample.description);
    if (!from.empty()) o += "<p>" + from + ".</p>\n";
    if (const auto record = id.records.find(m.number); record != id.records.end()) {
      o += test_record(record->second, m.number, figures);
    }
  }
  // Saturation and consolidation before the shearing, where the logger recorded them.
  o += stages_html(m, figures, e.failures[0][t].rate_of_strain_pct_h);
  return o;
}

// The specimen as set up, at the end of consolidation and after the test.
// An unconsolidated test has no state at the end of consolidation.
std::string specimen_table(const results::TestModel& m, bool unconsolidated) {
  std::string o = std::string("<h3>Specimen</h3>\n<table>\n<tr><th class=\"t\"></th><th class=\"t\">Unit</th><th>Initial</th>") +
       (unconsolidated ? "" : "<th>End of consolidation</th>") + "<th>After the test</th></tr>\n";
  for (const Row& row : kSpecimen) {
    if (unconsolidated && row.initial == nullptr && row.final == nullptr) continue;
    o += std::string("<tr><td class=\"t\">") + row.label + "</td><td class=\"t\">" + row.unit + "</td>";
    for (const Member v : {row.initial, row.consolidated}) {
      if (unconsolidated && v == row.consolidated) continue;
      o += "<td>" + (v ? cell(m.specimen.*v, row.decimals) : std::string()) + "</td>";
    }
    const std::optional<double> after = row.final ? m.specimen.*row.final : std::nullopt;
    o += "<td>" + (after ? cell(*after, row.decimals) : std::string()) + "</td>";
    o += "</tr>\n";
  }
  return o + "</table>\n";
}

// Test `t` at failure by every criterion; the ratio of the principal
// stresses only where the test was consolidated.
std::string at_failure(const Evaluation& e, std::size_t t, bool unconsolidated) {
  const auto& m = e.tests[t];
  const bool effective = e.kinds[t].basis == results::StressBasis::effective;
  auto sym = [&](const std::string& base) { return symbol(base, effective, !effective); };
  std::string o = "<h3>At failure</h3>\n<table>\n<tr><th class=\"t\">Failure criterion</th><th>Reading</th>"
       "<th>Axial strain [%]</th><th>Vol. strain [%]</th><th>q</th><th>" + sym("\xCF\x83" "3") + "</th><th>" +
       sym("\xCF\x83" "1") + "</th><th>" + sym("p") + "</th><th>" + sym("s") + "</th><th>t</th><th>u</th>"
       "<th>\xCE\x94u</th><th>A<sub>f</sub></th>" +
       (unconsolidated ? std::string() : "<th>" + sym("\xCF\x83" "1") + "/" + sym("\xCF\x83" "3") + "</th>") +
       "<th class=\"t\">Remarks</th></tr>\n";
  const results::TestReview* reviewed = e.review_of(m);
  const bool chosen_here = reviewed != nullptr && reviewed->failure_reading > 0;
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    const FailurePoint& f = e.failures[c][t];
    auto v = [&](double x, int d) { return "<td>" + (f.defined ? cell(x, d) : std::string("&#8211;")) + "</td>"; };
    std::string flags;
    for (const std::string& fl : f.flags) flags += (flags.empty() ? "" : ", ") + flag_words(fl);
    const std::string by = chosen_here
                               ? "chosen by the laboratory (in place of " + criterion_words(e.criteria[c]) + ")"
                               : criterion_words(e.criteria[c]);
    o += "<tr><td class=\"t\">" + by + "</td><td>" +
         (f.defined && f.reading > 0 ? std::to_string(f.reading) : std::string("&#8211;")) + "</td>" +
         v(f.axial_strain_pct, 2) + v(f.volumetric_strain_pct, 2) + v(f.q_kpa, 1) + v(f.sigma3_eff_kpa, 1) +
         v(f.sigma1_eff_kpa, 1) + v(f.p_eff_kpa, 1) + v(f.s_eff_kpa, 1) + v(f.t_kpa, 1) + v(f.u_kpa, 1) +
         v(f.du_kpa, 1) + v(f.A_f, 3) + (unconsolidated ? std::string() : v(f.ratio, 3)) + "<td class=\"t\">" +
         flags + "</td></tr>\n";
  }
  o += "</table>\n<p>Stresses in kPa; strains positive in compression.</p>\n";
  return o;
}

// A section per test: what it was, its specimen, the conditions and
// corrections of shearing, the failure points, then its pictures.
void test_section(text::Out& out, const Evaluation& e, std::size_t t, const results::Identification& id,
                  int& figures) {
  const auto& m = e.tests[t];
  out.put(test_opening(e, t, id, figures));
  // An unconsolidated test has no state at the end of consolidation, and
  // the ratio of its total principal stresses says nothing of the soil.
  const bool unconsolidated = e.kinds[t].type == results::TestType::UU;
  out.put(specimen_table(m, unconsolidated));
  out.put(conditions(m, e.failures[0][t]));
  out.put(at_failure(e, t, unconsolidated));
  for (const PictureWriter& p : test_picture_writers(e, t)) figure(out, p, figures);
  out.put("</section>\n");
}

// Strength parameters of every criterion, group and fit: for information,
// not adopted.
std::string other_fits(const Evaluation& e) {
  const auto [groups_effective, groups_total] = group_bases(e);
  std::string o = "<section class=\"other-fits\">\n<h2>Other fits, not adopted</h2>\n<p>For information only: every "
       "least-squares line through the failure points, at every failure criterion; the adopted result above "
       "is what the laboratory states. Lines: " +
       std::string(groups_effective
                       ? "in s\xE2\x80\xB2\xE2\x80\x93t t = c\xE2\x80\xB2 cos \xCF\x86\xE2\x80\xB2 + s\xE2\x80\xB2 sin "
                         "\xCF\x86\xE2\x80\xB2, in p\xE2\x80\xB2\xE2\x80\x93q q = d + M p\xE2\x80\xB2"
                       : "in s\xE2\x80\x93t t = c cos \xCF\x86 + s sin \xCF\x86, in p\xE2\x80\x93q q = d + M p") +
       (groups_effective && groups_total ? " (total stresses without the primes)" : "") +
       (groups_effective ? "; with an intercept or through the origin (R\xC2\xB2 of a line through the origin taken "
                           "about the origin); total stresses with an intercept only"
                         : "; with an intercept") +
       ".</p>\n<table>\n"
       "<tr><th class=\"t\">Failure criterion</th><th class=\"t\">Group</th><th class=\"t\">Stresses</th>"
       "<th class=\"t\">Plane</th><th class=\"t\">Line</th>"
       "<th>" + symbol("c", groups_effective, groups_total) + " [kPa]</th><th>" +
       symbol("\xCF\x86", groups_effective, groups_total) + " [\xC2\xB0]</th><th>M</th><th>n</th><th>R\xC2\xB2</th><th>" +
       symbol("\xCF\x83" "3", groups_effective, groups_total) + " range [kPa]</th><th class=\"t\">Note</th></tr>\n";
  for (const Evaluation::Group& g : e.groups) {
    for (const Fit& f : g.fits) {
      const bool st = f.plane == Fit::Plane::st;
      o += "<tr class=\"fit\"><td class=\"t\">" + criterion_words(e.criteria[g.criterion]) + "</td><td class=\"t\">" +
           (g.data_set ? "set " + std::to_string(g.data_set) : std::string("all tests")) + "</td><td class=\"t\">" +
           results::basis_name(g.basis) + "</td><td class=\"t\">" + (g.basis == results::StressBasis::total ? (st ? "s\xE2\x80\x93t" : "p\xE2\x80\x93q")
                                                   : (st ? "s\xE2\x80\xB2\xE2\x80\x93t" : "p\xE2\x80\xB2\xE2\x80\x93q")) + "</td><td class=\"t\">" +
           (f.through_origin ? "through the origin" : "with intercept") + "</td><td>" + opt(f.c_kpa, 1) + "</td><td>" +
           opt(f.phi_deg, 1) + "</td><td>" + (st ? std::string("&#8211;") : opt(f.M, 4)) + "</td><td>" +
           std::to_string(f.n) + "</td><td>" + opt(f.r2, 4) + "</td><td>" +
           (f.sigma3_eff_range_kpa ? cell(f.sigma3_eff_range_kpa->first, 1) + " &#8211; " +
                                         cell(f.sigma3_eff_range_kpa->second, 1)
                                   : std::string("&#8211;")) +
           "</td><td class=\"t\">" + esc(f.reason) + "</td></tr>\n";
    }
  }
  o += "</table>\n</section>\n";
  return o;
}

}  // namespace

// Each part of the page is made and handed on as soon as it is done, so
// that no more than a section is held at a time.
bool write_html_page(std::FILE* file, const results::Results& r, const std::string& data_file,
                     const std::string& report_file) {
  const Evaluation& e = r.evaluation();
  text::Out out(file);
  out.put(opening(r, data_file, report_file));
  out.put(summary(e));
  out.put(adopted_results(e));
  out.put(stage_notes(e));
  out.put(review_notes(e));
  // The pictures of each data set, then of each test, numbered through.
  int figures = 0;
  set_sections(out, e, figures);
  for (std::size_t t = 0; t < e.tests.size(); ++t) test_section(out, e, t, r.identification(), figures);
  out.put(signatures(r.identification()));
  out.put(other_fits(e));
  out.put("</body>\n</html>\n");
  return out.flush();
}

std::string html_page(const results::Results& r, const std::string& data_file, const std::string& report_file) {
  return text::capture([&](std::FILE* f) { return write_html_page(f, r, data_file, report_file); });
}

}  // namespace velmor::writers
