// The AGS4 file of a run: the golden file of the short-form example, the
// rules on every example, agreement with the JSON document of the same run,
// and the refusals before the run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <limits>

#include "ags/format.hpp"
#include "ags/rows.hpp"
#include "ags_checker.hpp"
#include "e2e_support.hpp"
#include "text/escape.hpp"

namespace velmor::e2e {
namespace {

const std::map<std::string, ags::check::GroupRules>& rules() {
  static const auto dict = ags::check::dictionary(
      ags::check::parse(slurp(source_path("tests/fixtures/ags4-dictionary-rows.ags"))));
  return dict;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// Checked once by hand against the rules: CR LF, quoting, UNIT and TYPE under
// HEADING, dictionary order, units, types and codes declared, keys of TRET
// and TRIT equal to those of their TREG and TRIG rows text for text.
TEST(E2eAgs, GoldenFileOfTheShortFormExample) {
  Scratch s("ags-golden");
  std::filesystem::copy_file(fixture_path("short-form"), s / "short.dat");
  std::filesystem::copy_file(source_path("tests/fixtures/short-form.info.toml"), s / "info.toml");
  const Outcome o = s.run("", "short.dat short.out --ags short.ags --ags-info info.toml");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::string text = slurp(s / "short.ags");
  EXPECT_EQ(text, slurp(source_path("tests/fixtures/short-form.ags")));
  const auto b = ags::check::breaches(ags::check::parse(text), rules());
  EXPECT_TRUE(b.empty()) << joined(b);
}

struct AgsCase {
  std::string example, criteria;  // criteria: the options that name them
  std::string first;               // the criterion the AGS4 file takes
};

class E2eAgsExample : public ::testing::TestWithParam<AgsCase> {};

float json_float(const nlohmann::json& j) {
  return j.is_null() ? std::numeric_limits<float>::quiet_NaN() : j.get<float>();
}

// Every example gives a file that passes the rules, and its values are those
// of the `interpretation` block of the JSON document rounded to the
// dictionary's places: per test the failure point at the first criterion,
// per set c' and phi' of the s'-t fit with intercept.
TEST_P(E2eAgsExample, PassesTheRulesAndAgreesWithTheJson) {
  const AgsCase& c = GetParam();
  Scratch s("ags-" + c.example);
  spit(s / "info.toml",
       "[project]\nid = \"P1\"\n[transfer]\nrecipient = \"R\"\n[location]\nid = \"BH1\"\n"
       "[sample]\nref = \"1\"\ntop = 2.5\n");
  const Outcome o = s.run("", "'" + fixture_path(c.example) + "' r.out --json r.json --ags r.ags --ags-info info.toml" +
                                  c.criteria);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string text = slurp(s / "r.ags");
  const auto file = ags::check::parse(text);
  const auto b = ags::check::breaches(file, rules());
  EXPECT_TRUE(b.empty()) << joined(b);

  const auto doc = nlohmann::json::parse(slurp(s / "r.json"));
  const auto& in = doc["interpretation"];
  ASSERT_EQ(in["criteria"][0], c.first);
  int rows = 0;
  for (const char* group : {"TRET", "TRIT"}) {
    const ags::check::Table* t = file.table(group);
    if (t == nullptr) continue;
    const bool eff = std::string(group) == "TRET";
    const std::string p = std::string(group) + "_";
    for (const auto& row : t->rows) {
      const int number = std::stoi(t->cell(row, p + "TESN"));
      const auto test = std::find_if(in["tests"].begin(), in["tests"].end(),
                                     [&](const auto& j) { return j["number"] == number; });
      ASSERT_NE(test, in["tests"].end());
      const auto& f = (*test)["failure"][c.first];
      const float q = json_float(f["q_kpa"]);
      EXPECT_EQ(t->cell(row, p + "DEVF"), ags::format_dp(q, 0)) << group << " " << number;
      const float strain = json_float(f["axial_strain_pct"]);
      EXPECT_EQ(t->cell(row, p + "STRN"), eff ? ags::format_dp(strain, 1) : ags::format_sf(strain, 2))
          << group << " " << number;
      // An undrained strength for undrained tests alone.
      const float cu = f["cu_kpa"].is_null() ? static_cast<float>(q / 2.0) : json_float(f["cu_kpa"]);
      EXPECT_EQ(t->cell(row, p + "CU"), (*test)["test_type"] == "CD" ? "" : ags::format_dp(cu, 0))
          << group << " " << number;
      if (eff) {
        EXPECT_EQ(t->cell(row, "TRET_PWPF"), ags::format_dp(json_float(f["u_kpa"]), 0)) << number;
      }
      ++rows;
    }
  }
  EXPECT_EQ(static_cast<std::size_t>(rows), in["tests"].size());

  // TREG: without [test.N] the specimen reference is the data set's number.
  if (const ags::check::Table* t = file.table("TREG")) {
    for (const auto& row : t->rows) {
      const int set = std::stoi(t->cell(row, "SPEC_REF"));
      const auto e = std::find_if(in["envelopes"].begin(), in["envelopes"].end(), [&](const auto& j) {
        return j["criterion"] == c.first && j["group"] == set;
      });
      ASSERT_NE(e, in["envelopes"].end()) << set;
      // The result adopted, as the test report gives it; none, none written.
      const auto& adopted = (*e)["adopted"];
      EXPECT_EQ(t->cell(row, "TREG_COH"), adopted.is_null() ? "" : ags::format_dp(json_float(adopted["c_kpa"]), 1))
          << set;
      EXPECT_EQ(t->cell(row, "TREG_PHI"), adopted.is_null() ? "" : ags::format_dp(json_float(adopted["phi_deg"]), 1))
          << set;
      EXPECT_EQ(t->cell(row, "TREG_FCR"), ags::criterion_text(c.first)) << set;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, E2eAgsExample,
                         ::testing::Values(AgsCase{"short-form", "", "deviator"},
                                           AgsCase{"full-form", "", "deviator"},
                                           AgsCase{"calibrated-cell", "", "deviator"},
                                           AgsCase{"short-form", " --criterion ratio --criterion deviator", "ratio"},
                                           AgsCase{"full-form", " --criterion ratio", "ratio"},
                                           AgsCase{"short-form", " --criterion strain=5", "strain=5"}),
                         [](const auto& p) {
                           std::string n = p.param.example + "_" + p.param.first;
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

// The test's titles are its remark, in ASCII from the decoded text: the same
// title in cp1252 bytes (0xDC, 0xB0) or in UTF-8 gives the same remark.
TEST(E2eAgs, TitlesInAnyCodePageBecomeTheSameAsciiRemark) {
  const std::pair<const char*, std::string> cases[] = {
      {"cp1252", "PR\xDC" "FUNG 3 - TON, 20\xB0" "C"},
      {"utf8", "PR\xC3\x9C" "FUNG 3 - TON, 20\xC2\xB0" "C"},
  };
  for (const auto& [name, bytes] : cases) {
    std::string data = slurp(fixture_path("short-form"));
    const std::size_t line3 = data.find('\n', data.find('\n') + 1) + 1;
    data.replace(line3, data.find('\n', line3) - line3, bytes);
    Scratch s(std::string("ags-title-") + name);
    spit(s / "t.dat", data);
    std::filesystem::copy_file(source_path("tests/fixtures/short-form.info.toml"), s / "info.toml");
    const Outcome o = s.run("", "t.dat t.out --ags t.ags --ags-info info.toml");
    ASSERT_EQ(o.status, 0) << name << o.err;
    const std::string text = slurp(s / "t.ags");
    const auto file = ags::check::parse(text);
    const auto b = ags::check::breaches(file, rules());
    EXPECT_TRUE(b.empty()) << name << joined(b);
    std::string remark;
    for (const char* group : {"TRET", "TRIT"}) {
      const ags::check::Table* t = file.table(group);
      if (t == nullptr) continue;
      for (const auto& row : t->rows) {
        if (t->cell(row, std::string(group) + "_TESN") == "1") remark = t->cell(row, std::string(group) + "_REM");
      }
    }
    EXPECT_EQ(remark.rfind("PRUFUNG 3 - TON, 20degC", 0), 0u) << name << ": " << remark;
  }
}

// A data file whose data set holds CU and CD tests (test 2 typed CD by the
// report sheet) is written with a specimen key per type; a sheet that gives
// both the same key is refused, the report written, no AGS4 file.
TEST(E2eAgs, DataSetOfTwoKindsGetsAKeyPerKind) {
  Scratch s("ags-two-kinds");
  const std::string head = "[project]\nid = \"P1\"\n[transfer]\nrecipient = \"R\"\n[location]\nid = \"BH1\"\n"
                           "[sample]\nref = \"U1\"\ntop = 2.5\n[test.2]\ntype = \"CD\"\n";
  spit(s / "info.toml", head);
  const Outcome o = s.run("", "'" + fixture_path("short-form") + "' r.out --json r.json --ags r.ags --info info.toml");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const auto file = ags::check::parse(slurp(s / "r.ags"));
  const auto b = ags::check::breaches(file, rules());
  EXPECT_TRUE(b.empty()) << joined(b);
  const auto doc = nlohmann::json::parse(slurp(s / "r.json"));
  EXPECT_EQ(doc["interpretation"]["tests"][0]["test_type"], "CU");
  EXPECT_EQ(doc["interpretation"]["tests"][1]["test_type"], "CD");
  const ags::check::Table* treg = file.table("TREG");
  ASSERT_NE(treg, nullptr);
  ASSERT_EQ(treg->rows.size(), 2u);
  EXPECT_EQ(treg->cell(treg->rows[0], "SPEC_REF"), "1-CIUC");
  EXPECT_EQ(treg->cell(treg->rows[1], "SPEC_REF"), "1-CD");
  const ags::check::Table* tret = file.table("TRET");
  ASSERT_NE(tret, nullptr);
  const char* keys[] = {"1-CIUC", "1-CD", "1-CIUC"};
  ASSERT_EQ(tret->rows.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(tret->cell(tret->rows[k], "SPEC_REF"), keys[k]) << k;
  // The total-stress tests of set 2 are of one type: their key stays "2".
  const ags::check::Table* trig = file.table("TRIG");
  ASSERT_NE(trig, nullptr);
  EXPECT_EQ(trig->cell(trig->rows[0], "SPEC_REF"), "2");

  spit(s / "one-key.toml", head + "specimen_ref = \"A\"\n[test.1]\nspecimen_ref = \"A\"\n");
  const Outcome refused = s.run("", "'" + fixture_path("short-form") + "' k.out --ags k.ags --info one-key.toml");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "k.ags: error: not written: test 2: specimen A of sample U1 at BH1 would "
                         "have types CIUC and CD; give the test its own specimen_ref in [test.2]\n");
  EXPECT_TRUE(std::filesystem::exists(s / "k.out"));
  EXPECT_FALSE(std::filesystem::exists(s / "k.ags"));
}

TEST(E2eAgs, InfoWithoutLocationIdIsRefusedBeforeTheRun) {
  Scratch s("ags-no-loca");
  spit(s / "info.toml", "[project]\nid = \"P1\"\n[transfer]\nrecipient = \"R\"\n[location]\n"
                        "[sample]\nref = \"1\"\ntop = 2.5\n");
  const Outcome o = s.run("", "'" + fixture_path("short-form") + "' r.out --ags r.ags --ags-info info.toml");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "info.toml:5:1: error: LOCA_ID: [location] id is required\n");
  EXPECT_FALSE(std::filesystem::exists(s / "r.ags"));
  EXPECT_FALSE(std::filesystem::exists(s / "r.out"));
}

TEST(E2eAgs, ExistingFileIsNeverOverwritten) {
  Scratch s("ags-exists");
  std::filesystem::copy_file(source_path("tests/fixtures/short-form.info.toml"), s / "info.toml");
  spit(s / "r.ags", "keep");
  const Outcome o = s.run("", "'" + fixture_path("short-form") + "' r.out --ags r.ags --ags-info info.toml");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "velmor3: error (11): cannot overwrite existing file, AGS4 file r.ags\n");
  EXPECT_EQ(slurp(s / "r.ags"), "keep");
  EXPECT_FALSE(std::filesystem::exists(s / "r.out"));
  // With --overwrite it is replaced like every other output.
  const Outcome again =
      s.run("", "'" + fixture_path("short-form") + "' r.out --ags r.ags --ags-info info.toml --overwrite");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(slurp(s / "r.ags").rfind("\"GROUP\",\"PROJ\"\r\n", 0), 0u);
}

TEST(E2eAgs, RunEndingWithAnErrorWritesNone) {
  Scratch s("ags-faulty");
  std::filesystem::copy_file(source_path("tests/fixtures/short-form.info.toml"), s / "info.toml");
  const Outcome o =
      s.run("", "'" + source_path("tests/fixtures/faulty.dat") + "' r.out --ags r.ags --ags-info info.toml");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("r.ags: error: not written: the run ended before every test was reduced\n"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(std::filesystem::exists(s / "r.ags"));
}

// An INFO file that names a test the run does not have refuses the AGS4
// step alone: every test was reduced, so no other output is said to hold
// only some of them.
TEST(E2eAgs, RefusedStepIsAnErrorOfThatStepAlone) {
  Scratch s("ags-refused");
  // [test.6] of this INFO file; the full-form example has three tests.
  std::filesystem::copy_file(source_path("tests/fixtures/short-form.info.toml"), s / "info.toml");
  const Outcome o = s.run("", "'" + fixture_path("full-form") + "' r.out --json r.json --ags r.ags --ags-info info.toml");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "r.ags: error: not written: [test.6] of the INFO file: the run has no test 6\n");
  EXPECT_TRUE(std::filesystem::exists(s / "r.json"));
  EXPECT_FALSE(std::filesystem::exists(s / "r.ags"));
}

// `velmor3 evaluate` refuses the AGS4 file before it writes anything: none
// of the outputs named is written.
TEST(E2eAgs, RefusedFileOfAnEvaluationWritesNothing) {
  Scratch s("ags-evaluate-refused");
  spit(s / "info.toml", "[project]\nid = \"P1\"\n[transfer]\nrecipient = \"R\"\n[location]\nid = \"BH1\"\n"
                        "[sample]\nref = \"U1\"\ntop = 2.5\n[test.9]\ndescription = \"x\"\n");
  const Outcome o = s.run("", "evaluate '" + source_path("examples/logger/series.toml") +
                                  "' --json e.json --ags e.ags --info info.toml");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "e.ags: error: not written: [test.9] of the INFO file: the run has no test 9\n");
  EXPECT_FALSE(std::filesystem::exists(s / "e.json"));
  EXPECT_FALSE(std::filesystem::exists(s / "e.ags"));
}

// --ags needs the INFO file; the INFO file (--info, or --ags-info as
// before) serves the other outputs without an AGS4 file, and then needs none
// of the keys an AGS4 file requires.
TEST(E2eAgs, AgsNeedsTheInfoFileButNotTheOtherWayRound) {
  Scratch s("ags-options");
  const Outcome o = s.run("", "'" + fixture_path("short-form") + "' r.out --ags r.ags");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("--ags requires --info"), std::string::npos) << o.err;
  spit(s / "sheet.toml", "[report]\nlaboratory = \"Geolab Nord\"\nnumber = \"R-44\"\n");
  for (const char* option : {"--info", "--ags-info"}) {
    const std::string page = std::string("p") + option + ".html";
    const Outcome alone =
        s.run("", "'" + fixture_path("short-form") + "' r" + option + ".out --html " + page + " " + option + " sheet.toml");
    EXPECT_EQ(alone.status, 0) << option << ": " << alone.err;
    EXPECT_NE(slurp(s / page).find("<td class=\"t\">Geolab Nord</td>"), std::string::npos) << option;
  }
  // With --ags the same file is refused for the keys it lacks, before anything is written.
  const Outcome ags = s.run("", "'" + fixture_path("short-form") + "' a.out --ags a.ags --info sheet.toml");
  EXPECT_EQ(ags.status, 1);
  EXPECT_EQ(ags.err, "sheet.toml:1:1: error: PROJ_ID: [project] id is required "
                     "(no [project] table)\n");
  EXPECT_FALSE(std::filesystem::exists(s / "a.out"));
  // Refused for the report alone: nothing is written.
  spit(s / "bad.toml", "[report]\nissued = \"soon\"\n");
  const Outcome bad = s.run("", "'" + fixture_path("short-form") + "' b.out --html b.html --info bad.toml");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "bad.toml:2:10: error: [report] issued must be a date "
                     "yyyy-mm-dd\n");
  EXPECT_FALSE(std::filesystem::exists(s / "b.out"));
}

// A sketch named in the sheet is read from the sheet's own folder and
// embedded in the page as an image; a file that is not one stops the run
// before anything is written.
TEST(E2eAgs, SketchOfTheSheetOnThePageAndAFileThatIsNoImageRefused) {
  Scratch s("ags-sketch");
  std::filesystem::create_directories(s / "sheet");
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>";
  spit(s / "sheet" / "t1.svg", svg);
  spit(s / "sheet" / "notes.txt", "shear plane at 58 deg\n");
  spit(s / "sheet" / "info.toml", "[test.1]\nfailure_mode = \"shear plane at 58Â°\"\nsketch = \"t1.svg\"\n");
  const Outcome o = s.run("", "'" + fixture_path("short-form") + "' r.out --html r.html --info sheet/info.toml");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string page = slurp(s / "r.html");
  EXPECT_NE(page.find("<img src=\"data:image/svg+xml;base64," + text::base64(svg) + "\""), std::string::npos);
  EXPECT_NE(page.find("<td class=\"t\">shear plane at 58Â°</td>"), std::string::npos);
  EXPECT_EQ(page.find("alert"), std::string::npos);

  spit(s / "sheet" / "info.toml", "[test.1]\nsketch = \"notes.txt\"\n");
  const Outcome refused = s.run("", "'" + fixture_path("short-form") + "' q.out --html q.html --info sheet/info.toml");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "sheet/info.toml:2:10: error: [test.1] sketch: notes.txt "
                         "is not a PNG, JPEG or SVG image\n");
  EXPECT_FALSE(std::filesystem::exists(s / "q.out"));
  EXPECT_FALSE(std::filesystem::exists(s / "q.html"));
}

}  // namespace
}  // namespace velmor::e2e
