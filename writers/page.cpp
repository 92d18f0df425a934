// The HTML page: a test report that reads on screen and prints on A4.
#include "writers/page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "text/decode.hpp"
#include "text/out.hpp"

#include "model/evaluation.hpp"
#include "text/escape.hpp"
#include "text/number.hpp"
#include "writers/charts.hpp"

namespace velmor::writers {
namespace {

using results::Evaluation;
using results::FailurePoint;
using results::Fit;

std::string esc(const std::string& s) { return text::xml_text(s); }

std::string cell(double v, int d) { return std::isfinite(v) ? text::fixed(v, d) : "&#8211;"; }



std::string opt(const std::optional<double>& v, int d) { return v ? cell(*v, d) : "&#8211;"; }

struct Value {
  const char* label;
  const char* unit;
  float results::Specimen::*member;
  int decimals;
};

// The specimen as a test report states it, before shearing and after the
// test.
const Value kBefore[] = {
    {"Diameter", "mm", &results::Specimen::diameter_mm, 1},
    {"Height", "mm", &results::Specimen::height_mm, 1},
    {"Mass", "g", &results::Specimen::mass_g, 2},
    {"Water content", "%", &results::Specimen::water_content_pct, 1},
    {"Bulk density", "Mg/m\xC2\xB3", &results::Specimen::bulk_density_mg_m3, 3},
    {"Dry density", "Mg/m\xC2\xB3", &results::Specimen::dry_density_mg_m3, 3},
    {"Particle density", "Mg/m\xC2\xB3", &results::Specimen::particle_density_mg_m3, 2},
    {"Void ratio", "", &results::Specimen::void_ratio, 3},
    {"Porosity", "", &results::Specimen::porosity, 3},
    {"Degree of saturation", "%", &results::Specimen::saturation_pct, 1},
};
const Value kAfter[] = {
    {"Water content", "%", &results::Specimen::final_water_content_pct, 1},
    {"Change of water content", "%", &results::Specimen::water_content_change_pct, 1},
    {"Void ratio", "", &results::Specimen::final_void_ratio, 3},
    {"Change of void ratio", "%", &results::Specimen::void_ratio_change_pct, 1},
    {"Porosity", "", &results::Specimen::final_porosity, 3},
    {"Change of porosity", "%", &results::Specimen::porosity_change_pct, 1},
};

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
    "figure { margin: 0.8em 0; page-break-inside: avoid; break-inside: avoid; }\n"
    "figcaption { font-size: 8pt; color: #555; }\n"
    "svg { max-width: 100%; height: auto; }\n"
    ".titles { font-family: monospace; white-space: pre-wrap; }\n"
    "pre { font-size: 5.6pt; white-space: pre; overflow-x: auto; }\n"
    "@page { size: A4; margin: 15mm; }\n"
    "@media print { body { margin: 0; max-width: none; } section { page-break-before: always; break-before: page; }"
    " pre { overflow: visible; } }\n";

}  // namespace

bool write_html_page(std::FILE* file, const results::Results& r, const std::string& data_file,
                     const ReportReader& report) {
  const Evaluation& e = r.evaluation();
  text::Out out(file);
  // Each part of the page is made in `o` and handed on as soon as it is
  // done, so that no more than a section is held at a time.
  auto ship = [&](std::string& o) {
    out.put(o);
    o.clear();
  };
  std::string o = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                  "<meta charset=\"utf-8\"/>\n<title>Triaxial tests: " + esc(data_file) + "</title>\n<style>\n" +
                  kStyle + "</style>\n</head>\n<body>\n<h1>Triaxial compression tests</h1>\n<p>Data file: " +
                  esc(data_file) + "</p>\n";
  if (!r.error().empty()) o += "<p><strong>The run ended early: " + esc(r.error()) + ".</strong></p>\n";
  if (!r.text_problems().empty()) {
    o += "<p>Titles decoded from " + esc(r.encoding()) + "; bytes that could not be decoded are shown as \xEF\xBF\xBD in";
    for (std::size_t i = 0; i < r.text_problems().size(); ++i) {
      const results::TextProblem& p = r.text_problems()[i];
      o += std::string(i ? "," : "") + " test " + std::to_string(p.test) + " title line " + std::to_string(p.line);
    }
    o += ".</p>\n";
  }

  // Summary of all tests at the first criterion.
  const std::string& first = e.criteria.empty() ? std::string() : e.criteria[0].name;
  o += "<h2>Summary of the tests</h2>\n<p>Failure by the criterion <strong>" + esc(first) +
       "</strong>; stresses in kPa.</p>\n<table>\n<tr><th>Test</th><th class=\"t\">Title</th><th>Set</th>"
       "<th class=\"t\">Type</th><th class=\"t\">Stresses</th>"
       "<th>\xCF\x83" "3 [kPa]</th><th>Failure reading</th><th>Axial strain [%]</th><th>q [kPa]</th>"
       "<th>\xCF\x83" "3\xE2\x80\xB2</th><th>\xCF\x83" "1\xE2\x80\xB2</th><th>s\xE2\x80\xB2</th><th>t</th>"
       "<th>\xCE\x94u</th><th>A<sub>f</sub></th></tr>\n";
  for (std::size_t t = 0; t < e.tests.size(); ++t) {
    const auto& m = e.tests[t];
    const FailurePoint& f = e.failures[0][t];
    const std::string& title = m.titles[0];
    o += "<tr><td><a href=\"#test-" + std::to_string(t + 1) + "\">" + std::to_string(m.number) + "</a></td><td class=\"t\">" +
         esc(title) + "</td><td>" + std::to_string(m.data_set) + "</td><td class=\"t\">" +
         results::type_name(e.kinds[t].type) + "</td><td class=\"t\">" + results::basis_name(e.kinds[t].basis) +
         "</td><td>" +
         cell(m.cell_pressure_kpa, 1) + "</td><td>" + (f.defined && f.reading > 0 ? std::to_string(f.reading) : "&#8211;") +
         "</td><td>" + (f.defined ? cell(f.axial_strain_pct, 2) : "&#8211;") + "</td><td>" +
         (f.defined ? cell(f.q_kpa, 1) : "&#8211;") + "</td><td>" + (f.defined ? cell(f.sigma3_eff_kpa, 1) : "&#8211;") +
         "</td><td>" + (f.defined ? cell(f.sigma1_eff_kpa, 1) : "&#8211;") + "</td><td>" +
         (f.defined ? cell(f.s_eff_kpa, 1) : "&#8211;") + "</td><td>" + (f.defined ? cell(f.t_kpa, 1) : "&#8211;") +
         "</td><td>" + (f.defined ? cell(f.du_kpa, 1) : "&#8211;") + "</td><td>" + (f.defined ? cell(f.A_f, 3) : "&#8211;") +
         "</td></tr>\n";
  }
  o += "</table>\n";

  // The result the laboratory states for each group, then every fit.
  o += "<h2>Adopted strength parameters</h2>\n<p>Effective stresses: the s\xE2\x80\xB2\xE2\x80\x93t line with an "
       "intercept through three tests or more, with c\xE2\x80\xB2 \xE2\x89\xA5 0 and \xCF\x86\xE2\x80\xB2 from 0 to "
       "50\xC2\xB0. Total stresses: the mean undrained shear strength c<sub>u</sub> = q<sub>f</sub>/2, "
       "\xCF\x86<sub>u</sub> = 0.</p>\n<table>\n<tr><th class=\"t\">Group</th><th class=\"t\">Stresses</th>"
       "<th>c\xE2\x80\xB2 or c<sub>u</sub> [kPa]</th><th>\xCF\x86\xE2\x80\xB2 [\xC2\xB0]</th><th>n</th><th>R\xC2\xB2</th>"
       "<th class=\"t\">Note</th></tr>\n";
  for (const Evaluation::Group& g : e.groups) {
    if (g.criterion != 0) continue;
    o += "<tr><td class=\"t\">" + (g.data_set ? "set " + std::to_string(g.data_set) : std::string("all tests")) +
         "</td><td class=\"t\">" + results::basis_name(g.basis) + "</td>";
    if (g.adopted) {
      o += "<td>" + cell(g.adopted->c_kpa, 1) + "</td><td>" + cell(g.adopted->phi_deg, 1) + "</td><td>" +
           std::to_string(g.adopted->n) + "</td><td>" + opt(g.adopted->r2, 4) + "</td><td class=\"t\"></td></tr>\n";
    } else {
      o += "<td>&#8211;</td><td>&#8211;</td><td></td><td></td><td class=\"t\">none adopted: " + esc(g.reason) +
           "</td></tr>\n";
    }
  }
  o += "</table>\n";

  // Strength parameters of every criterion, group and fit.
  o += "<h2>Strength parameters</h2>\n<p>Least-squares lines through the failure points: in s\xE2\x80\xB2\xE2\x80\x93t "
       "t = c\xE2\x80\xB2 cos \xCF\x86\xE2\x80\xB2 + s\xE2\x80\xB2 sin \xCF\x86\xE2\x80\xB2, in p\xE2\x80\xB2\xE2\x80\x93q "
       "q = d + M p\xE2\x80\xB2; with an intercept or through the origin.</p>\n<table>\n"
       "<tr><th class=\"t\">Criterion</th><th class=\"t\">Group</th><th class=\"t\">Stresses</th>"
       "<th class=\"t\">Plane</th><th class=\"t\">Line</th>"
       "<th>c\xE2\x80\xB2 [kPa]</th><th>\xCF\x86\xE2\x80\xB2 [\xC2\xB0]</th><th>M</th><th>n</th><th>R\xC2\xB2</th>"
       "<th>\xCF\x83" "3\xE2\x80\xB2 range [kPa]</th><th class=\"t\">Note</th></tr>\n";
  for (const Evaluation::Group& g : e.groups) {
    for (const Fit& f : g.fits) {
      const bool st = f.plane == Fit::Plane::st;
      o += "<tr class=\"fit\"><td class=\"t\">" + esc(e.criteria[g.criterion].name) + "</td><td class=\"t\">" +
           (g.data_set ? "set " + std::to_string(g.data_set) : std::string("all tests")) + "</td><td class=\"t\">" +
           results::basis_name(g.basis) + "</td><td class=\"t\">" + (st ? "s\xE2\x80\xB2\xE2\x80\x93t" : "p\xE2\x80\xB2\xE2\x80\x93q") + "</td><td class=\"t\">" +
           (f.through_origin ? "through the origin" : "with intercept") + "</td><td>" + opt(f.c_kpa, 1) + "</td><td>" +
           opt(f.phi_deg, 1) + "</td><td>" + (st ? std::string("&#8211;") : opt(f.M, 4)) + "</td><td>" +
           std::to_string(f.n) + "</td><td>" + opt(f.r2, 4) + "</td><td>" +
           (f.sigma3_eff_range_kpa ? cell(f.sigma3_eff_range_kpa->first, 1) + " &#8211; " +
                                         cell(f.sigma3_eff_range_kpa->second, 1)
                                   : std::string("&#8211;")) +
           "</td><td class=\"t\">" + esc(f.reason) + "</td></tr>\n";
    }
  }
  o += "</table>\n";

  ship(o);

  // The pictures of each data set, then of each test, numbered through.
  int figures = 0;
  const std::vector<PictureWriter> sets = set_picture_writers(e);
  for (const auto& [set, members] : data_sets(e)) {
    o += "<section class=\"set\">\n<h2>Data set " + std::to_string(set) + "</h2>\n";
    ship(o);
    const std::string prefix = "set-" + std::to_string(set) + "-";
    for (const PictureWriter& p : sets) {
      if (p.name.rfind(prefix, 0) == 0) figure(out, p, figures);
    }
    o += "</section>\n";
    ship(o);
    (void)members;
  }

  // A section per test.
  for (std::size_t t = 0; t < e.tests.size(); ++t) {
    const auto& m = e.tests[t];
    o += "<section class=\"test\" id=\"test-" + std::to_string(t + 1) + "\">\n<h2>Test " + std::to_string(m.number) +
         " (data set " + std::to_string(m.data_set) + ")</h2>\n<p class=\"titles\">";
    for (const std::string& line : m.titles) o += esc(line) + "\n";
    o += "</p>\n<h3>Specimen</h3>\n<table>\n<tr><th class=\"t\">Before the test</th><th></th><th class=\"t\">Unit</th>"
         "<th class=\"t\">After the test</th><th></th><th class=\"t\">Unit</th></tr>\n";
    const std::size_t rows = std::max(std::size(kBefore), std::size(kAfter));
    for (std::size_t k = 0; k < rows; ++k) {
      o += "<tr>";
      auto put = [&](const Value* v) {
        if (!v) {
          o += "<td></td><td></td><td></td>";
          return;
        }
        o += "<td class=\"t\">" + std::string(v->label) + "</td><td>" + cell(m.specimen.*(v->member), v->decimals) +
             "</td><td class=\"t\">" + v->unit + "</td>";
      };
      put(k < std::size(kBefore) ? &kBefore[k] : nullptr);
      put(k < std::size(kAfter) ? &kAfter[k] : nullptr);
      o += "</tr>\n";
    }
    o += "</table>\n<p>Cell pressure " + cell(m.cell_pressure_kpa, 1) + " kPa; time to failure " +
         cell(m.time_to_failure_h, 2) + " h.</p>\n<h3>At failure</h3>\n<table>\n<tr><th class=\"t\">Criterion</th><th>Reading</th>"
         "<th>Axial strain [%]</th><th>Vol. strain [%]</th><th>q</th><th>\xCF\x83" "3\xE2\x80\xB2</th>"
         "<th>\xCF\x83" "1\xE2\x80\xB2</th><th>p\xE2\x80\xB2</th><th>s\xE2\x80\xB2</th><th>t</th><th>u</th>"
         "<th>\xCE\x94u</th><th>A<sub>f</sub></th><th>\xCF\x83" "1\xE2\x80\xB2/\xCF\x83" "3\xE2\x80\xB2</th>"
         "<th class=\"t\">Flags</th></tr>\n";
    for (std::size_t c = 0; c < e.criteria.size(); ++c) {
      const FailurePoint& f = e.failures[c][t];
      auto v = [&](double x, int d) { return "<td>" + (f.defined ? cell(x, d) : std::string("&#8211;")) + "</td>"; };
      std::string flags;
      for (const std::string& fl : f.flags) flags += (flags.empty() ? "" : ", ") + fl;
      o += "<tr><td class=\"t\">" + esc(e.criteria[c].name) + "</td><td>" +
           (f.defined && f.reading > 0 ? std::to_string(f.reading) : std::string("&#8211;")) + "</td>" +
           v(f.axial_strain_pct, 2) + v(f.volumetric_strain_pct, 2) + v(f.q_kpa, 1) + v(f.sigma3_eff_kpa, 1) +
           v(f.sigma1_eff_kpa, 1) + v(f.p_eff_kpa, 1) + v(f.s_eff_kpa, 1) + v(f.t_kpa, 1) + v(f.u_kpa, 1) +
           v(f.du_kpa, 1) + v(f.A_f, 3) + v(f.ratio, 3) + "<td class=\"t\">" + esc(flags) + "</td></tr>\n";
    }
    o += "</table>\n<p>Stresses in kPa.</p>\n";
    ship(o);
    for (const PictureWriter& p : test_picture_writers(e, t)) figure(out, p, figures);
    o += "</section>\n";
    ship(o);
  }

  out.put("<section>\n<h2>Report</h2>\n<pre>");
  // The report holds the data file's bytes as read; the page shows them
  // decoded like every other text, a piece at a time.
  text::Decoder decoder(r.encoding());
  std::string piece(std::size_t{1} << 16, '\0');
  std::string utf8;
  for (;;) {
    const long n = report(piece.data(), piece.size());
    if (n < 0) return false;
    if (n == 0) break;
    std::size_t kept = 0;
    for (long i = 0; i < n; ++i) {
      if (piece[static_cast<std::size_t>(i)] != '\r') piece[kept++] = piece[static_cast<std::size_t>(i)];
    }
    decoder.feed(std::string_view(piece.data(), kept), utf8);
    out.xml(utf8);
    utf8.clear();
  }
  decoder.finish(utf8);
  out.xml(utf8);
  out.put("</pre>\n</section>\n</body>\n</html>\n");
  return out.flush();
}

std::string html_page(const results::Results& r, const std::string& data_file, const std::string& report_text) {
  std::size_t at = 0;
  const ReportReader from_text = [&](char* buf, std::size_t n) {
    const std::size_t k = std::min(n, report_text.size() - at);
    std::copy_n(report_text.data() + at, k, buf);
    at += k;
    return static_cast<long>(k);
  };
  return text::capture([&](std::FILE* f) { return write_html_page(f, r, data_file, from_text); });
}

}  // namespace velmor::writers
