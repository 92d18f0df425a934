// The engineer's review on the command line: a report sheet that chooses a
// failure reading and leaves a test out, for a data-file run and for
// `velmor3 evaluate`, and what every output then says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "ags_checker.hpp"
#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The adopted result of the effective-stress group of all tests.
const json& adopted_of(const json& doc) {
  for (const json& g : doc["interpretation"]["envelopes"]) {
    if (g["group"] == "all" && g["stress_basis"] == "effective") return g["adopted"];
  }
  static const json none;
  return none;
}

// examples/logger with a fourth test: the readings of CU-1 with three
// quarters of the load, as a specimen disturbed in trimming would give.
void four_tests(const Scratch& s) {
  for (const auto& e : fs::directory_iterator(source_path("examples/logger"))) {
    fs::copy_file(e.path(), s / e.path().filename().string());
  }
  std::string weak;
  std::istringstream in(slurp(s / "cu-1.csv"));
  for (std::string line; std::getline(in, line);) {
    double t = 0, d = 0, load = 0, cell = 0, u = 0;
    if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf", &t, &d, &load, &cell, &u) == 5) {
      char row[128];
      std::snprintf(row, sizeof row, "%.2f,%.4f,%.5f,%.2f,%.2f", t, d, load * 0.75, cell, u);
      line = row;
    }
    weak += line + "\n";
  }
  spit(s / "cu-4.csv", weak);
  const std::string sheet = slurp(s / "sheet.toml");
  const std::size_t first = sheet.find("[[test]]");
  const std::size_t second = sheet.find("[[test]]", first + 1);
  std::string test4 = sheet.substr(first, second - first);
  test4.replace(test4.find("cu-1.csv"), 8, "cu-4.csv");
  spit(s / "sheet.toml", sheet + "\n" + test4);
}

TEST(E2eReview, DataFileRunSaysWhatWasChosenAndKeepsTheReport) {
  Scratch s("review-data");
  fs::copy_file(source_path("examples/cu.dat"), s / "cu.dat");
  const std::string outputs = " --json r.json --csv csv --plots plots --html r.html";
  ASSERT_EQ(s.run("", "cu.dat plain.out" + outputs).status, 0);
  const json plain = json::parse(slurp(s / "r.json"));
  fs::remove_all(s / "csv");
  fs::remove_all(s / "plots");

  // The peak of test 2 (reading 13) taken for a stick-slip: failure at 11.
  spit(s / "review.toml", R"([test.2]
failure_reading = 11
failure_reason = "stick-slip after reading 11"
[test.3]
exclude = "cap tilted"
)");
  const Outcome o = s.run("", "cu.dat cu.out --info review.toml --overwrite" + outputs);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(slurp(s / "cu.out"), slurp(source_path("tests/expected/cu.out"))) << "the report is the checked one";

  const json doc = json::parse(slurp(s / "r.json"));
  const json& tests = doc["interpretation"]["tests"];
  EXPECT_FALSE(tests[0].contains("review"));
  EXPECT_EQ(tests[1]["review"], json::parse(R"({"failure_reading": 11, "failure_reason": "stick-slip after reading 11",
                                               "excluded": false, "excluded_reason": null})"));
  EXPECT_EQ(tests[2]["review"], json::parse(R"({"failure_reading": null, "failure_reason": null,
                                               "excluded": true, "excluded_reason": "cap tilted"})"));
  const json& f = tests[1]["failure"]["deviator"];
  EXPECT_EQ(f["reading"], 11);
  EXPECT_EQ(f["q_kpa"], tests[1]["series"]["q_kpa"][10]);
  EXPECT_EQ(f["flags"][0], "chosen_by_laboratory");
  // Two tests kept: no adopted result, and the fits count two points.
  EXPECT_TRUE(adopted_of(doc).is_null());
  EXPECT_FALSE(adopted_of(plain).is_null());
  for (const json& g : doc["interpretation"]["envelopes"]) EXPECT_EQ(g["fits"][0]["n"], 2);

  const std::string failure = slurp(s / "csv" / "failure.csv");
  EXPECT_NE(failure.find(",failure_reason,excluded,excluded_reason\r\n"), std::string::npos);
  EXPECT_NE(failure.find("\r\n2,deviator,11,"), std::string::npos);
  EXPECT_NE(failure.find(",stick-slip after reading 11,false,\r\n"), std::string::npos);
  EXPECT_NE(failure.find(",,true,cap tilted\r\n"), std::string::npos);
  const std::string adopted = slurp(s / "csv" / "adopted.csv");
  EXPECT_NE(adopted.find(",reason,excluded_tests\r\n"), std::string::npos);
  EXPECT_NE(adopted.find("fewer than three tests (2),3\r\n"), std::string::npos) << adopted;

  // The AGS4 file gives the strength the test report adopts: none, with two
  // tests kept (the laboratory's sheet, its sketch left out, with the review).
  std::string sheet = slurp(source_path("examples/info.toml"));
  sheet.erase(sheet.find("sketch = "), sheet.find('\n', sheet.find("sketch = ")) + 1 - sheet.find("sketch = "));
  spit(s / "lab.toml", sheet + "\n" + slurp(s / "review.toml"));
  ASSERT_EQ(s.run("", "cu.dat lab.out --info lab.toml --ags r.ags").status, 0);
  const ags::check::File ags = ags::check::parse(slurp(s / "r.ags"));
  const ags::check::Table* treg = ags.table("TREG");
  ASSERT_NE(treg, nullptr);
  for (const auto& row : treg->rows) {
    EXPECT_EQ(treg->cell(row, "TREG_COH"), "");
    EXPECT_EQ(treg->cell(row, "TREG_PHI"), "");
  }

  const std::string html = slurp(s / "r.html");
  EXPECT_NE(html.find("Failure chosen by the laboratory at reading 11: stick-slip after reading 11."), std::string::npos);
  EXPECT_NE(html.find("Left out of the envelopes: cap tilted."), std::string::npos);
  EXPECT_NE(html.find("Test 3: left out of the envelopes: cap tilted."), std::string::npos);
  // Said in the rows of the summary and of the test's failure points, and
  // of the fixed-column report, which keeps the reduction as it was.
  EXPECT_NE(html.find("<td>11 (chosen)</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>1 (left out)</td>"), std::string::npos);
  EXPECT_NE(html.find(">chosen by the laboratory (in place of maximum deviator stress)</td><td>11</td>"),
            std::string::npos);
  EXPECT_NE(html.find("it gives the reduction before the laboratory's review"), std::string::npos);
  EXPECT_NE(slurp(s / "plots" / "set-1-mohr.svg").find("maximum deviator stress, or the reading the laboratory chose"),
            std::string::npos);
  const std::string picture = slurp(s / "plots" / "test-02-deviator.svg");
  EXPECT_NE(picture.find("failure chosen (reading 11)"), std::string::npos);
  EXPECT_NE(picture.find(">peak<"), std::string::npos);
  EXPECT_NE(slurp(s / "plots" / "set-1-mohr.svg").find("left out"), std::string::npos);
  // Envelopes across runs keep the review: the test left out stays out,
  // from the document and from its failure table alike.
  ASSERT_EQ(s.run("", "envelope r.json csv/failure.csv --json fits.json").status, 0);
  EXPECT_EQ(json::parse(slurp(s / "fits.json"))["fits"][0]["n"], 4);
  const std::string set = slurp(s / "plots" / "set-1-paths-st.svg");
  EXPECT_NE(set.find("Test 2 (\xCF\x83\xE2\x80\xB2" "3c = 200 kPa), failure chosen by the laboratory at reading 11"), std::string::npos);
  EXPECT_NE(set.find(">failure chosen by the laboratory<"), std::string::npos) << "in the legend";
}

TEST(E2eReview, EvaluateCountsOnlyTheTestsKept) {
  Scratch s("review-evaluate");
  four_tests(s);
  const Outcome all = s.run("", "evaluate sheet.toml --json four.json");
  ASSERT_EQ(all.status, 0) << all.err;
  const json with_four = json::parse(slurp(s / "four.json"));
  ASSERT_EQ(adopted_of(with_four)["n"], 4);

  // The fourth test left out gives the result of the three examples alone.
  Scratch examples("review-examples");
  for (const auto& e : fs::directory_iterator(source_path("examples/logger"))) {
    fs::copy_file(e.path(), examples / e.path().filename().string());
  }
  ASSERT_EQ(examples.run("", "evaluate sheet.toml --json r.json").status, 0);
  const json three = json::parse(slurp(examples / "r.json"));
  const json& want = adopted_of(three);

  spit(s / "review.toml", "[test.4]\nexclude = \"specimen disturbed in trimming\"\n");
  const Outcome o = s.run("", "evaluate sheet.toml --json r.json --info review.toml");
  ASSERT_EQ(o.status, 0) << o.err;
  const json reviewed = json::parse(slurp(s / "r.json"));
  const json& got = adopted_of(reviewed);
  EXPECT_EQ(got["n"], 3);
  EXPECT_EQ(got["c_kpa"], want["c_kpa"]);
  EXPECT_EQ(got["phi_deg"], want["phi_deg"]);
  EXPECT_NE(got["phi_deg"], adopted_of(with_four)["phi_deg"]);

  // A strain names the reading nearest to it.
  const json& series = with_four["interpretation"]["tests"][0]["series"]["axial_strain_pct"];
  const double at20 = series[19].get<double>(), at21 = series[20].get<double>();
  spit(s / "review.toml", "[test.1]\nfailure_axial_strain_pct = " + std::to_string(at20 + 0.3 * (at21 - at20)) + "\n");
  ASSERT_EQ(s.run("", "evaluate sheet.toml --json r.json --info review.toml --overwrite").status, 0);
  EXPECT_EQ(json::parse(slurp(s / "r.json"))["interpretation"]["tests"][0]["review"]["failure_reading"], 20);
}

// The rate from t100 reaches the failure strain in the time to failure: after
// a review, the strain of the reading chosen, in every output.
TEST(E2eReview, RateFromT100AtTheChosenFailureReading) {
  Scratch s("review-rate");
  for (const auto& e : fs::directory_iterator(source_path("examples/logger"))) {
    fs::copy_file(e.path(), s / e.path().filename().string());
  }
  ASSERT_EQ(s.run("", "evaluate series.toml --json plain.json").status, 0);
  spit(s / "review.toml", "[test.2]\nfailure_reading = 40\nfailure_reason = \"cap seated late\"\n");
  const Outcome o = s.run("", "evaluate series.toml --json r.json --csv csv --html r.html --info review.toml");
  ASSERT_EQ(o.status, 0) << o.err;
  const json plain = json::parse(slurp(s / "plain.json"))["interpretation"]["tests"][1];
  const json test = json::parse(slurp(s / "r.json"))["interpretation"]["tests"][1];
  const json& c = test["consolidation"];
  const double t_f = c["time_to_failure_min"].get<double>();
  const double strain_peak = test["series"]["axial_strain_pct"][plain["failure"]["deviator"]["reading"].get<int>() - 1];
  const double strain_chosen = test["series"]["axial_strain_pct"][39];
  ASSERT_LT(strain_chosen, 0.9 * strain_peak);
  EXPECT_NEAR(plain["consolidation"]["rate_from_t100_pct_h"].get<double>(), strain_peak / t_f * 60, 1e-4);
  EXPECT_NEAR(c["rate_from_t100_pct_h"].get<double>(), strain_chosen / t_f * 60, 1e-4);
  // The same value in the stages' table and on the page.
  const std::string rate = c["rate_from_t100_pct_h"].dump();
  EXPECT_NE(slurp(s / "csv" / "stages-02.csv").find("consolidation,rate of axial strain from t100," + rate + ",%/h"),
            std::string::npos);
  char shown[32];
  std::snprintf(shown, sizeof shown, "<td>%.2f</td>", c["rate_from_t100_pct_h"].get<double>());
  const std::string html = slurp(s / "r.html");
  const std::size_t row = html.find("Rate of axial strain from t<sub>100</sub>", html.find("id=\"test-2\""));
  ASSERT_NE(row, std::string::npos);
  EXPECT_EQ(html.substr(html.find("<td>", html.find("%/h", row)), std::strlen(shown)), shown);
}

TEST(E2eReview, RefusalNamesTheSheetsLineAndWritesNothing) {
  struct Case {
    const char* sheet;
    const char* message;
  };
  const Case cases[] = {
      {"[test.1]\ndate = 2026-11-03\nfailure_reading = 16\n",
       "review.toml:3: error: [test.1] failure_reading = 16: test 1 has 15 "
       "readings\n"},
      {"[test.2]\nexclude = \"x\"\n\n[test.7]\nexclude = \"cap tilted\"\n",
       "review.toml:4: error: [test.7]: no test 7 in the run (its tests: 1, 2, "
       "3)\n"},
      {"[test.2]\nfailure_axial_strain_pct = 4\nfailure_reading = 9\n",
       "review.toml:3: error: [test.2] failure_reading: "
       "failure_axial_strain_pct is given too (line 2); give one of them\n"},
  };
  for (const Case& c : cases) {
    Scratch s("review-refused");
    fs::copy_file(source_path("examples/cu.dat"), s / "cu.dat");
    spit(s / "review.toml", c.sheet);
    const Outcome o = s.run("", "cu.dat cu.out --info review.toml --json r.json --csv csv");
    EXPECT_EQ(o.status, 1) << c.sheet;
    EXPECT_EQ(o.err, c.message);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(s.dir())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cu.dat", "review.toml"})) << c.sheet;
  }
}

}  // namespace
}  // namespace velmor::e2e
