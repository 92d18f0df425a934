// Every writer fed a small results model built by hand: no data file, no
// reduction. Two tests of one data set, three readings each; the values that
// two outputs show must be the same text in each.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ags/values.hpp"
#include "ags/writer.hpp"
#include "core/diagnostic.hpp"
#include "model/run.hpp"
#include "text/escape.hpp"
#include "text/number.hpp"
#include "text/out.hpp"
#include "writers/charts.hpp"
#include "writers/csv.hpp"
#include "writers/index.hpp"
#include "writers/json.hpp"
#include "writers/page.hpp"

namespace velmor::writers {
namespace {

using results::TestModel;

// Test n at cell pressure 100 n kPa: q rises to its peak at reading 2, u
// rises by 10 kPa a reading (undrained, CU) or stays at the back pressure
// (drained, CD).
TestModel hand_made(int n, bool drained = false) {
  TestModel m;
  m.number = n;
  m.titles = {"CLAY, " + std::to_string(n) + "00 kPa", "B-7 AT 6 M", ""};
  m.data_form = "full";
  m.report_form = "kPa table";
  m.KPRINT = 7;
  m.cell_pressure_kpa = 100.0 * n;
  m.pore_water = results::PoreWater::measured;
  m.volume_measured = drained;
  m.IFAIL = 2;
  m.failure_reading = 2;
  m.specimen_values = {{"D", "cm", 3.81f}, {"H", "cm", 7.62f}};
  m.specimen.diameter_mm = 38.1f;
  m.specimen.water_content_pct = 21.5f;
  m.specimen.consolidated_diameter_mm = 37.4f;
  m.specimen.final_water_content_pct = 19.3f;
  m.specimen.pore_pressure_start_kpa = 50;
  m.corrections.membrane_modulus_kn_m = 0.35f;
  m.corrections.membrane_dimension_mm = 120;
  m.corrections.shear_plane_from_reading = 3;
  m.corrections.plane_inclination_deg = 57;
  m.corrections.ram_area_mm2 = 127;
  m.corrections.ram_thrust_deducted = true;
  m.corrections.set_rate_of_strain_pct_h = 0.5f;
  m.summary_values = {{"TCFAIL", "h", 1.5f}};
  m.reading_count = 3;
  for (const results::Heading& h : results::reading_headings()) m.readings.push_back({h.name, h.unit, {1, 2, 3}});
  const double s3 = 100.0 * n - 50;
  const double du = drained ? 0 : 10;
  results::push_reading(m.series, 0, 0, s3, 0, 50);
  results::push_reading(m.series, 2.5, -0.5, s3 - du, 1.98246 * 100 * n, 50 + du);
  results::push_reading(m.series, 5, -1, s3 - 2 * du, 150.0 * n, 50 + 2 * du);
  m.series.time_min = {0, 300, 600};  // 0.5 %/h
  return m;
}

struct HandMade {
  results::Results run;
  HandMade() {
    run.set_criteria({"deviator", "strain=5"});
    run.add_test(hand_made(1));
    run.add_test(hand_made(2));
    run.set_envelope({{{1.0f, 2.0f}, {0.5f, 0.25f}}});
    results::EnvelopePass p;
    p.IPARRG = 2;
    p.columns[0].COFCOR = 0.99f;
    p.columns[0].PHILRG_deg = 28.5f;
    p.columns[0].COHESN_kPa = 12.0f;
    run.add_pass(p);
  }
};

std::string json_text(const results::Results& run) {
  return text::capture([&](std::FILE* f) { return write_json(f, run, "d.dat", "d.out"); });
}

std::string table(const results::Results& run, const std::string& name) {
  for (const auto& [n, text] : csv_tables(run)) {
    if (n == name) return text;
  }
  ADD_FAILURE() << name << " not written";
  return {};
}

// Cell `column` (from 0) of line `row` (from 0) of a CSV text without quoted
// commas.
std::string cell(const std::string& csv, std::size_t row, std::size_t column) {
  std::istringstream lines(csv);
  std::string line;
  for (std::size_t r = 0; r <= row; ++r) std::getline(lines, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream cells(line);
  std::string c;
  for (std::size_t k = 0; k <= column; ++k) std::getline(cells, c, ',');
  return c;
}

TEST(Writers, JsonDocumentFromTheModel) {
  HandMade h;
  const std::string text = json_text(h.run);
  const auto doc = nlohmann::json::parse(text);
  ASSERT_EQ(doc["tests"].size(), 2u);
  EXPECT_EQ(doc["tests"][1]["titles"][0], "CLAY, 200 kPa");
  EXPECT_EQ(doc["tests"][0]["specimen"][0]["name"], "D");
  EXPECT_EQ(doc["tests"][0]["failure_reading"], 2);
  EXPECT_FALSE(doc["tests"][0].contains("ultimate_reading"));
  EXPECT_EQ(doc["envelope"]["passes"][0]["columns"][0].size(), 3u);  // COFCOR, PHILRG, COHESN
  EXPECT_EQ(doc["interpretation"]["criteria"], nlohmann::json({"deviator", "strain=5"}));
  // q at failure of test 1 is the float nearest 198.246: its shortest text.
  EXPECT_NE(text.find("\"q_kpa\": 198.246,"), std::string::npos);
  EXPECT_EQ(doc["interpretation"]["tests"][0]["failure"]["deviator"]["reading"], 2);
  // One data set and all tests, per criterion.
  EXPECT_EQ(doc["interpretation"]["envelopes"].size(), 4u);
}

TEST(Writers, CsvTablesFromTheModel) {
  HandMade h;
  std::vector<std::string> names;
  for (const auto& [name, text] : csv_tables(h.run)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"readings-01.csv", "readings-02.csv", "readings.csv", "tests.csv",
                                             "envelope-points.csv", "envelope-fits.csv", "failure.csv",
                                             "strength.csv", "adopted.csv"}));
  EXPECT_EQ(cell(table(h.run, "readings-02.csv"), 3, 0), "2");
  EXPECT_EQ(cell(table(h.run, "readings-02.csv"), 3, 2), "3");
  const std::string points = table(h.run, "envelope-points.csv");
  EXPECT_EQ(points.substr(points.find("\r\n")), "\r\n1,1,0.5,2,0.25\r\n");
  // Values a pass did not compute stay empty.
  EXPECT_EQ(cell(table(h.run, "envelope-fits.csv"), 1, 4), "");
  EXPECT_EQ(cell(table(h.run, "envelope-fits.csv"), 1, 6), "28.5");
  // Test 1 at 5 % strain is its last reading: flagged, not interpolated.
  const std::string failure = table(h.run, "failure.csv");
  EXPECT_EQ(cell(failure, 1, 7), "198.246");
  EXPECT_EQ(cell(failure, 3, 2), "3");
}

TEST(Writers, OneValueOneTextInJsonFailureTableAndIndex) {
  HandMade h;
  const auto doc = nlohmann::json::parse(json_text(h.run));
  const std::string failure = table(h.run, "failure.csv");
  const std::string index = index_rows("d.dat", h.run, "");
  for (std::size_t t = 0; t < 2; ++t) {
    const auto& p = doc["interpretation"]["tests"][t]["failure"]["deviator"];
    // failure.csv: σ3 in column 5, q in column 7; index.csv: the cell
    // pressure first, then strain, q, σ3, σ1, u and the stress basis (a
    // title with a comma is quoted, so count from the end).
    std::string line;
    std::istringstream lines(index);
    for (std::size_t r = 0; r <= t; ++r) std::getline(lines, line);
    std::vector<std::string> cells;
    std::istringstream cs(line.substr(line.rfind('"') + 2));
    for (std::string c; std::getline(cs, c, ',');) cells.push_back(c);
    ASSERT_EQ(cells.size(), 12u) << line;
    EXPECT_EQ(cells[7], doc["interpretation"]["tests"][t]["stress_basis"]);
    EXPECT_EQ(cells[3], cell(failure, t + 1, 7));  // q
    EXPECT_EQ(cells[4], cell(failure, t + 1, 5));  // σ3′
    EXPECT_EQ(cells[4], p["sigma3_kpa"].dump());
    EXPECT_EQ(cells[3], p["q_kpa"].dump());
  }
  EXPECT_EQ(index.substr(0, 25), "d.dat,1,\"CLAY, 100 kPa\",f");
}

TEST(Writers, PicturesAndPageAreWellFormedXml) {
  HandMade h;
  const auto pictures = writers::pictures(h.run);
  // Two per test and six for the data set: no volumetric strain of an
  // undrained test.
  ASSERT_EQ(pictures.size(), 10u);
  EXPECT_EQ(pictures[0].first, "test-01-deviator.svg");
  EXPECT_EQ(pictures.back().first, "set-1-mohr.svg");
  for (const auto& [name, svg] : pictures) {
    tinyxml2::XMLDocument d;
    EXPECT_EQ(d.Parse(svg.c_str(), svg.size()), tinyxml2::XML_SUCCESS) << name;
  }
  const std::string page = html_page(h.run, "d.dat", "d <1>.out");
  tinyxml2::XMLDocument d;
  EXPECT_EQ(d.Parse(page.c_str(), page.size()), tinyxml2::XML_SUCCESS);
  EXPECT_NE(page.find("CLAY, 200 kPa"), std::string::npos);
  // The fixed-column report is named, not copied in.
  EXPECT_NE(page.find("<td class=\"t\">d &lt;1&gt;.out (fixed-column text, in its own file)</td>"),
            std::string::npos);
  EXPECT_EQ(page.find("<pre"), std::string::npos);
  // Figures numbered through the page, each with its caption.
  EXPECT_NE(page.find("<figcaption>Figure 1: Deviator stress against axial strain, data set 1</figcaption>"),
            std::string::npos);
  EXPECT_NE(page.find("<figcaption>Figure 10: Change of pore pressure against axial strain, test 2</figcaption>"),
            std::string::npos);
}

// Volumetric strain is drawn for drained tests alone, and for a data set
// with one among its tests.
TEST(Writers, VolumetricStrainOfDrainedTestsOnly) {
  struct Case {
    bool first_drained, second_drained;
    std::vector<std::string> volume_pictures;
  };
  const Case cases[] = {
      {false, false, {}},
      {true, false, {"test-01-volume.svg", "set-1-volume.svg"}},
      {true, true, {"test-01-volume.svg", "test-02-volume.svg", "set-1-volume.svg"}},
  };
  for (const Case& c : cases) {
    results::Results run;
    run.add_test(hand_made(1, c.first_drained));
    run.add_test(hand_made(2, c.second_drained));
    std::vector<std::string> volume;
    for (const auto& [name, svg] : writers::pictures(run)) {
      if (name.find("volume") != std::string::npos) volume.push_back(name);
    }
    EXPECT_EQ(volume, c.volume_pictures) << c.first_drained << c.second_drained;
  }
}

// The page in the words of a test report: the sheet from the model's
// identification, the specimen initially, at the end of consolidation and
// after the test, the conditions and corrections with their values, the
// criterion and the notes in words, the lines to sign, then the fits that
// are not adopted; no name of the reduction's own anywhere.
TEST(Writers, PageReadsAsATestReport) {
  HandMade h;
  results::Identification id;
  id.laboratory = "Geolab & Sons";
  id.client = "County highways";
  id.project = "P-117";
  id.project_name = "Ring road";
  id.report_number = "R-44";
  id.issued = "2026-12-12";
  id.checked_by = "A. Fischer";
  id.approved_by = "B. Lang";
  id.sample = {"BH07", "U12", "Firm grey CLAY", 6.5, std::nullopt, {}, {}, {}};
  id.tests[2] = {"", "U13", "", 7.0, 7.25, {}, {}, {}};
  id.records[2] = {"2026-11-03", "C. Weber", "", "undisturbed, trimmed from tube", "", "bulging", {}};
  h.run.set_identification(id);
  const std::string page = html_page(h.run, "d.dat", "d.out");
  for (const char* shown : {
           "<tr><th class=\"t\">Laboratory</th><td class=\"t\">Geolab &amp; Sons</td></tr>",
           "<tr><th class=\"t\">Project</th><td class=\"t\">P-117 \xE2\x80\x93 Ring road</td></tr>",
           "<tr><th class=\"t\">Sample and depth</th><td class=\"t\">U12 at 6.50 m</td></tr>",
           "<tr><th class=\"t\">Description</th><td class=\"t\">Firm grey CLAY</td></tr>",
           "<tr><th class=\"t\">Report number</th><td class=\"t\">R-44</td></tr>",
           "<tr><th class=\"t\">Date of issue</th><td class=\"t\">2026-12-12</td></tr>",
           // No standard named: the evaluation's own statement.
           "<tr><th class=\"t\">Test method</th><td class=\"t\">Readings reduced by the program&#39;s own procedure",
           "<tr><th class=\"t\">Evaluated with</th><td class=\"t\">velmor3 " VELMOR3_VERSION "</td></tr>",
           "<meta name=\"generator\" content=\"velmor3 " VELMOR3_VERSION "\"/>",
           // Test 2's record: what is given, nothing for the rest.
           "<tr><th class=\"t\">Date of test</th><td class=\"t\">2026-11-03</td></tr>\n"
           "<tr><th class=\"t\">Operator</th><td class=\"t\">C. Weber</td></tr>\n"
           "<tr><th class=\"t\">Specimen preparation</th><td class=\"t\">undisturbed, trimmed from tube</td></tr>\n"
           "<tr><th class=\"t\">Mode of failure</th><td class=\"t\">bulging</td></tr>\n</table>",
           // Test 2's own sample over that of every test.
           "<p>Location BH07; sample U13 at 7.00 m, specimen at 7.25 m; Firm grey CLAY.</p>",
           "<tr><td class=\"t\">Diameter</td><td class=\"t\">mm</td><td>38.1</td><td>37.4</td><td></td></tr>",
           "<tr><td class=\"t\">Water content</td><td class=\"t\">%</td><td>21.5</td><td></td><td>19.3</td></tr>",
           "pore pressure at the start of shear (back pressure) 50.0 kPa; effective cell pressure 50.0 kPa",
           "Rate of axial strain 0.50 %/h over the readings of shearing up to failure; time to failure 5.00 h "
           "from the first reading of shearing (reading 1); the press was set to 0.50 %/h.",
           "Membrane: extension modulus 0.350 kN/m, membrane perimeter 120.00 mm; at failure 0.0 kPa off",
           "Side drains: none applied",
           "up to reading 2; from reading 3 after the shear plane inclined at 57.0\xC2\xB0 to the horizontal",
           "Ram: the thrust of the cell pressure on the ram (area 127 mm\xC2\xB2) taken off the axial load",
           "Failure criterion: <strong>maximum deviator stress</strong>",
           "<td class=\"t\">deviator stress at a limiting axial strain of 5 %</td>",
       }) {
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  }
  // The running header of the printed page, as a CSS string.
  EXPECT_NE(page.find("@top-left { content: \"Geolab \\26  Sons \\2014  report R-44\";"), std::string::npos);
  EXPECT_NE(page.find("counter(page) \" of \" counter(pages)"), std::string::npos);
  // Signed at the end.
  const std::size_t checked = page.find("<th class=\"t\">Checked by</th><td class=\"t name\">A. Fischer</td>");
  EXPECT_NE(checked, std::string::npos);
  EXPECT_GT(checked, page.find("</section>\n<section class=\"test\" id=\"test-2\">"));
  EXPECT_LT(checked, page.find("<h2>Other fits, not adopted</h2>"));
  EXPECT_NE(page.find("<th class=\"t\">Approved by</th><td class=\"t name\">B. Lang</td>"), std::string::npos);
  EXPECT_EQ(page.find("Date of test"), page.rfind("Date of test"));  // test 1 has no record
  for (const char* internal : {"WCINL", "WCFIN", "DENSBK", "TCFAIL", "VOIDRF", "HSOFSH", "EXTM",
                               "peak_at_last_reading", "Flags", "strain=5", "deviator<", "deviator,"}) {
    EXPECT_EQ(page.find(internal), std::string::npos) << internal;
  }
  tinyxml2::XMLDocument d;
  EXPECT_EQ(d.Parse(page.c_str(), page.size()), tinyxml2::XML_SUCCESS);
}

// A sketch is embedded as a data: URL of an <img>, numbered among the
// figures: whatever an SVG holds (a script, an event handler) is never part
// of the page's own markup, and a browser runs none of it in an image.
TEST(Writers, SketchEmbeddedAsAnImage) {
  HandMade h;
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"alert(1)\"><script>alert(2)</script>"
      "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"6\" stroke=\"black\"/></svg>";
  results::Identification id;
  id.standard = "ISO 17892-8 & -9";
  id.records[1].sketch = {"image/svg+xml", svg, "sketch <1>.svg"};
  id.records[2].sketch = {"image/png", std::string("\x89PNG\r\n\x1A\n", 8), "t2.png"};
  h.run.set_identification(id);
  const std::string page = html_page(h.run, "d.dat", "");
  EXPECT_NE(page.find("<tr><th class=\"t\">Test method</th><td class=\"t\">ISO 17892-8 &amp; -9</td></tr>"),
            std::string::npos);
  const std::string img = "<img src=\"data:image/svg+xml;base64," + text::base64(svg) +
                          "\" alt=\"Sketch of the specimen after failure, test 1\"/>";
  EXPECT_NE(page.find(img), std::string::npos);
  EXPECT_NE(page.find("<img src=\"data:image/png;base64,iVBORw0KGgo=\""), std::string::npos);
  EXPECT_EQ(page.find("alert"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // After the set's six pictures: the sketch of test 1, its two pictures,
  // then the sketch of test 2.
  EXPECT_NE(page.find("<figcaption>Figure 7: Sketch of the specimen after failure, test 1 (sketch &lt;1&gt;.svg)"
                      "</figcaption>"),
            std::string::npos);
  EXPECT_NE(page.find("<figcaption>Figure 10: Sketch of the specimen after failure, test 2 (t2.png)</figcaption>"),
            std::string::npos);
  tinyxml2::XMLDocument d;
  EXPECT_EQ(d.Parse(page.c_str(), page.size()), tinyxml2::XML_SUCCESS);
}

// A test of two flags (here both of its stages before shearing): the
// summary row lists them one under the other, and the page stays
// well-formed XML, its line break closed as every empty element of the page.
TEST(Writers, TwoFlagsOfATestInTheSummaryRowKeepThePageWellFormed) {
  results::Results run;
  TestModel m = hand_made(1);
  m.stages.saturation.emplace().B_final = 0.93;
  m.stages.consolidations.emplace_back().dissipation_pct = 80;
  run.add_test(m);
  const std::string page = html_page(run, "d.dat", "");
  EXPECT_NE(page.find("<td class=\"t flag\">B 0.93 at the end of saturation, below 0.95<br/>consolidation "
                      "incomplete: 80 % of the excess pore pressure"),
            std::string::npos);
  tinyxml2::XMLDocument d;
  EXPECT_EQ(d.Parse(page.c_str(), page.size()), tinyxml2::XML_SUCCESS) << d.ErrorStr();
}

TEST(Writers, AgsValuesFromTheModel) {
  HandMade h;
  h.run.set_criteria({"deviator"});
  const ags::Export e = ags::from_model(h.run);
  ASSERT_EQ(e.tests.size(), 2u);
  EXPECT_FLOAT_EQ(e.tests[1].deviator_kPa, static_cast<float>(1.98246 * 200));
  EXPECT_FLOAT_EQ(e.tests[1].cell_kPa, 200);
  EXPECT_FLOAT_EQ(e.tests[0].strain_pct, 2.5f);
  ASSERT_EQ(e.sets.size(), 1u);
  EXPECT_EQ(e.sets[0].criterion, "deviator");
  // TREG_METH and TRIG_METH: the evaluation's own statement, or the sheet's.
  EXPECT_EQ(e.method, results::kEvaluationStandard);
  results::Identification id;
  id.standard = "BS 1377-8:1990";
  h.run.set_identification(id);
  EXPECT_EQ(ags::from_model(h.run).method, "BS 1377-8:1990");
}

// The AGS4 file reads the model alone: the identification the report sheet
// put there gives its transfer, sample and specimen keys, the type code
// declared and the record of a test; a run that ended early gives no file.
TEST(Writers, AgsFileFromTheModelAlone) {
  HandMade h;
  results::Identification id;
  id.project = "P1";
  id.recipient = "County";
  id.transfer_date = "2026-12-11";
  id.sample.location = "BH07";
  id.sample.sample = "U12";
  id.sample.top_m = 6.5;
  id.sample.sample_type = "U";
  results::SampleId& own = id.tests[2];
  own.location = "BH08";
  own.specimen_ref = "B";
  own.specimen_depth_m = 7.25;
  own.type_code = "CAUC";
  id.records[2].preparation = "remoulded";
  id.records[2].failure_mode = "bulging";
  h.run.set_identification(id);
  const std::string text = ags::write_ags(h.run, "2026-12-13");
  for (const char* line : {
           "\"DATA\",\"1\",\"2026-12-11\",\"velmor3\",\"Draft\",\"Triaxial test results\",\"4.1.1\",\"County\"",
           "\"DATA\",\"BH07\",\"6.50\",\"U12\",\"U\",\"\",\"1\",\"6.50\",\"\",\"\",\"CIUC\",",
           "\"DATA\",\"BH08\",\"6.50\",\"U12\",\"U\",\"\",\"B\",\"7.25\",\"\",\"remoulded\",\"CAUC\",",
           "\"DATA\",\"TRET_MODE\",\"bulging\",\"Code of the laboratory\"\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  h.run.set_error("stopped at reading 3 of test 2");
  try {
    ags::write_ags(h.run, "2026-12-13");
    ADD_FAILURE() << "a file of a run that ended early";
  } catch (const InputError& x) {
    EXPECT_EQ(x.diagnostic().text, "the run ended before every test was reduced");
  }
}

// The stress a test was sheared under, as the outputs name it: σ′3c from
// the first reading of shearing (not the cell pressure, nor the first
// reading when the cell was still empty), σ3 of a total-stress test, and
// the back pressure of a test from a logger's export.
TEST(Writers, StartOfShearingInLegendsSummaryJsonAndCsv) {
  struct Case {
    const char* data_form;
    bool pore_pressures;
    std::vector<std::pair<double, double>> cell_u;  // per reading, kPa
    std::optional<double> consolidation_back_kpa;
    const char* legend;
    const char* summary;  // cell pressure, σ′3c, back pressure, failure reading
    double sigma3c;
    std::optional<double> back;
  };
  const char* const logger = results::kLoggerExport;
  const Case cases[] = {
      // The cell at 400 kPa, u 300 kPa at the start: 100, not 400.
      {"full", true, {{400, 300}, {400, 310}, {400, 320}, {400, 330}}, std::nullopt,
       "Test 1 (\xCF\x83\xE2\x80\xB2" "3c = 100 kPa)", "<td>400.0</td><td>100.0</td><td>&#8211;</td><td>3</td>", 100,
       std::nullopt},
      // No pore pressure: the cell pressure, said as σ3.
      {"full", false, {{150, 0}, {150, 0}, {150, 0}, {150, 0}}, std::nullopt,
       "Test 2 (\xCF\x83" "3 = 150 kPa)", "<td>150.0</td><td>150.0</td><td>&#8211;</td><td>3</td>", 150,
       std::nullopt},
      // The first reading before the cell was filled: shearing starts at
      // the second; the back pressure is u there.
      {logger, true, {{0, 0}, {400, 300}, {400, 320}, {400, 340}}, std::nullopt,
       "Test 3 (\xCF\x83\xE2\x80\xB2" "3c = 100 kPa)", "<td>0.0</td><td>100.0</td><td>300.0</td><td>3</td>", 100, 300},
      // The consolidation's back pressure where the logger recorded it.
      {logger, true, {{500, 305}, {500, 320}, {500, 335}, {500, 350}}, 300.0,
       "Test 4 (\xCF\x83\xE2\x80\xB2" "3c = 195 kPa)", "<td>500.0</td><td>195.0</td><td>300.0</td><td>3</td>", 195,
       300},
  };
  results::Results run;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    TestModel m;
    m.number = static_cast<int>(k) + 1;
    m.titles = {"T" + std::to_string(k + 1), "", ""};
    m.data_form = c.data_form;
    m.pore_water = c.pore_pressures ? results::PoreWater::measured : results::PoreWater::none;
    m.cell_pressure_kpa = c.cell_u[0].first;
    m.IFAIL = m.failure_reading = 3;
    const double q[] = {0, 80, 160, 120};
    for (std::size_t i = 0; i < c.cell_u.size(); ++i) {
      const auto [cell_kpa, u] = c.cell_u[i];
      results::push_reading(m.series, static_cast<double>(i), 0, cell_kpa - u, q[i], u);
      m.series.time_min.push_back(60.0 * static_cast<double>(i));
    }
    if (c.consolidation_back_kpa) {
      m.stages.consolidations.emplace_back();
      m.stages.consolidations.back().back_kpa = *c.consolidation_back_kpa;
    }
    run.add_test(std::move(m));
  }
  std::map<std::string, std::string> svg;
  for (auto& [name, text] : writers::pictures(run)) svg[name] = text;
  const std::string page = html_page(run, "d.dat", "");
  EXPECT_NE(page.find("<th>Cell pressure [kPa]</th><th>\xCF\x83\xE2\x80\xB2<sub>3c</sub> or \xCF\x83<sub>3</sub> "
                      "[kPa]</th><th>Back pressure [kPa]</th>"),
            std::string::npos);
  const auto doc = nlohmann::json::parse(json_text(run));
  const std::string failure = table(run, "failure.csv");
  const std::string header = failure.substr(0, failure.find("\r\n"));
  const std::size_t s3_column = static_cast<std::size_t>(std::count(
      header.begin(), header.begin() + static_cast<std::ptrdiff_t>(header.find(",sigma3_start_kpa,") + 1), ','));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    char test_picture[32];
    std::snprintf(test_picture, sizeof test_picture, "test-%02zu-deviator.svg", k + 1);
    EXPECT_NE(svg["set-1-deviator.svg"].find(c.legend), std::string::npos) << c.legend;
    EXPECT_NE(svg[test_picture].find(c.legend), std::string::npos) << c.legend;
    const std::size_t row = page.find("<tr><td><a href=\"#test-" + std::to_string(k + 1) + "\">");
    ASSERT_NE(row, std::string::npos);
    EXPECT_NE(page.substr(row, page.find("</tr>", row) - row).find(c.summary), std::string::npos) << c.summary;
    const auto& t = doc["interpretation"]["tests"][k];
    EXPECT_EQ(t["sigma3_start_kpa"], c.sigma3c) << k;
    EXPECT_EQ(t["back_pressure_kpa"], c.back ? nlohmann::json(*c.back) : nlohmann::json()) << k;
    EXPECT_EQ(cell(failure, k + 1, s3_column), text::fixed_shown(c.sigma3c, 0)) << k;
    EXPECT_EQ(cell(failure, k + 1, s3_column + 1), c.back ? text::fixed_shown(*c.back, 0) : "") << k;
  }
}

}  // namespace
}  // namespace velmor::writers
