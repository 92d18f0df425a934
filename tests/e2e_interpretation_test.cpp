// The interpretation block of the JSON document and `velmor3 envelope`, run
// as an operator would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

using nlohmann::json;

// Whatever criteria are asked for, the report is the checked one.
TEST(E2eInterpretation, ReportUnchangedByTheCriteria) {
  for (const std::string name : {"short-form", "full-form", "calibrated-cell"}) {
    Scratch s("interp-report-" + name);
    std::filesystem::copy_file(fixture_path(name), s / (name + ".dat"));
    const Outcome o = s.run("", name + ".dat " + name + ".out --json r.json --criterion ratio --criterion strain=5 "
                                "--criterion deviator --criterion strain=0.5");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(s / (name + ".out")), slurp(source_path("tests/expected/" + name + ".out"))) << name;
  }
}

TEST(E2eInterpretation, BlockHoldsEveryCriterionTestAndGroup) {
  Scratch s("interp-block");
  std::filesystem::copy_file(fixture_path("short-form"), s / "short.dat");
  const Outcome o = s.run("", "short.dat short.out --json r.json --criterion strain=5 --criterion ratio --criterion strain=5");
  ASSERT_EQ(o.status, 0) << o.err;
  const json doc = json::parse(slurp(s / "r.json"));
  const json& in = doc["interpretation"];
  EXPECT_EQ(in["criteria"], json::parse(R"(["strain=5", "ratio"])"));
  ASSERT_EQ(in["tests"].size(), doc["tests"].size());
  for (std::size_t t = 0; t < in["tests"].size(); ++t) {
    const json& it = in["tests"][t];
    EXPECT_EQ(it["number"], doc["tests"][t]["number"]);
    EXPECT_EQ(it["series"]["q_kpa"].size(), doc["tests"][t]["readings"][0]["values"].size());
    EXPECT_TRUE(it["failure"]["strain=5"]["reading"].is_null());  // between two readings
    // The ratio of total stresses is no failure of the soil: not evaluated
    // for the tests without pore pressures (the last three).
    const json& ratio = it["failure"]["ratio"];
    if (t < 3) {
      EXPECT_TRUE(ratio["reading"].is_number_integer());
    } else {
      EXPECT_TRUE(ratio["reading"].is_null());
      EXPECT_TRUE(ratio["q_kpa"].is_null());
      EXPECT_EQ(ratio["flags"], json::parse(R"(["ratio_needs_effective_stresses"])"));
    }
  }
  // short.dat holds two data sets: one with pore pressures (effective
  // stresses, CU), one without (total stresses, UU). Per criterion and
  // basis: each data set, then all tests of that basis; never the two pooled.
  std::vector<std::string> groups;
  for (const json& e : in["envelopes"]) {
    groups.push_back(e["criterion"].get<std::string>() + " " + e["group"].dump() + " " +
                     e["stress_basis"].get<std::string>());
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"strain=5 1 effective", "strain=5 \"all\" effective",
                                              "strain=5 2 total", "strain=5 \"all\" total", "ratio 1 effective",
                                              "ratio \"all\" effective", "ratio 2 total", "ratio \"all\" total"}));
  // A total-stress set gets no line through the origin.
  for (const json& e : in["envelopes"]) {
    ASSERT_EQ(e["fits"].size(), e["stress_basis"] == "total" ? 2u : 4u) << e.dump();
  }
  for (std::size_t t = 0; t < 6; ++t) {
    EXPECT_EQ(in["tests"][t]["stress_basis"], t < 3 ? "effective" : "total") << t;
    EXPECT_EQ(in["tests"][t]["test_type"], t < 3 ? "CU" : "UU") << t;
    // A total-stress test has no pore-pressure parameter, and c_u = q_f / 2.
    const json& f = in["tests"][t]["failure"]["strain=5"];
    EXPECT_EQ(f["A_f"].is_null(), t >= 3) << t;
    if (t >= 3) {
      EXPECT_FLOAT_EQ(f["cu_kpa"].get<float>(), f["q_kpa"].get<float>() / 2) << t;
    }
  }
  // One adopted result per group at the first criterion: set 1 (three CU
  // tests) and its "all" are adopted or say why not; the UU set gives its
  // mean c_u; the second criterion's groups point to the first.
  const json& set1 = in["envelopes"][0];
  EXPECT_TRUE(set1["adopted"].is_object() || set1["reason"].is_string()) << set1.dump();
  const json& uu = in["envelopes"][2];
  ASSERT_TRUE(uu["adopted"].is_object()) << uu.dump();
  double mean = 0;
  for (std::size_t t = 3; t < 6; ++t) mean += in["tests"][t]["failure"]["strain=5"]["cu_kpa"].get<double>() / 3;
  EXPECT_NEAR(uu["adopted"]["c_kpa"].get<double>(), mean, 1e-3 * mean);
  EXPECT_EQ(uu["adopted"]["n"], 3);
  EXPECT_TRUE(in["envelopes"][4]["adopted"].is_null());
  EXPECT_EQ(in["envelopes"][4]["reason"], "the adopted result is at the first criterion, strain=5");
}

TEST(E2eEnvelope, CsvPointsGiveTheFitsAndTheJsonFile) {
  Scratch s("envelope-csv");
  // The worked example of the interpretation tests, in two files: one with
  // the columns of failure.csv, one with those of earlier versions.
  spit(s / "a.csv", "test,sigma3_kpa,\"sigma1_kpa\"\r\n1,70,262\r\n2,146,487\r\n");
  spit(s / "b.csv", "sigma1_eff_kpa,note,sigma3_eff_kpa\n732,\"quoted, with \"\"comma\"\"\",228\n\n");
  const Outcome o = s.run("", "envelope a.csv b.csv --json fits.json");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.substr(0, o.out.find('\n', o.out.find('\n') + 1)),
            "criterion deviator, 3 points\n"
            "plane origin  phi' [deg]   c' [kPa]        M    n       R2  sigma3' [kPa]");
  EXPECT_NE(o.out.find("s-t   no           29.79      15.48        -    3"), std::string::npos) << o.out;
  const json doc = json::parse(slurp(s / "fits.json"));
  // Named as in the run's document of the same version.
  EXPECT_EQ(doc["program"], "velmor3");
  EXPECT_EQ(doc["schema_version"], 2);
  const json fits = doc["fits"];
  ASSERT_EQ(fits.size(), 4u);
  EXPECT_EQ(fits[2]["plane"], "p-q");
  EXPECT_EQ(fits[2]["n"], 3);
  EXPECT_NEAR(fits[2]["phi_deg"].get<double>(), 29.79, 0.01);
  EXPECT_EQ(fits[2]["sigma3_range_kpa"], json::parse("[70, 228]"));

  // fits.json exists now: never overwritten.
  const std::string before = slurp(s / "fits.json");
  const Outcome again = s.run("", "envelope a.csv b.csv --json fits.json");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "fits.json: error: cannot overwrite existing file (name a new one)\n");
  EXPECT_EQ(slurp(s / "fits.json"), before);

  // An input named as the document, by its name or through a link, is a slip
  // of the command line: refused before anything is read or written.
  std::filesystem::create_symlink("a.csv", s / "link.json");
  std::filesystem::create_hard_link(s / "b.csv", s / "hard.json");
  for (const auto& [out, in] : {std::pair<const char*, const char*>{"a.csv", "a.csv"}, {"link.json", "a.csv"},
                                {"hard.json", "b.csv"}}) {
    const std::string a = slurp(s / "a.csv"), b = slurp(s / "b.csv");
    const Outcome slip = s.run("", std::string("envelope a.csv b.csv --json ") + out);
    EXPECT_EQ(slip.status, 2) << out;
    EXPECT_EQ(slip.out, "") << out;
    EXPECT_EQ(slip.err, std::string(out) + ": error: is " + in +
                            ", one of the files read; the fits are not written over it\n");
    EXPECT_EQ(slurp(s / "a.csv"), a);
    EXPECT_EQ(slurp(s / "b.csv"), b);
  }
}

// Points from the document of an earlier run: the run's own fits over all
// its tests, but for the last digits (the document holds its stresses rounded
// to single precision).
TEST(E2eEnvelope, JsonDocumentsOfEarlierRuns) {
  Scratch s("envelope-json");
  // Three effective-stress tests: the run's group of all tests is theirs.
  std::filesystem::copy_file(fixture_path("full-form"), s / "short.dat");
  ASSERT_EQ(s.run("", "short.dat short.out --json r.json --criterion ratio").status, 0);
  const Outcome o = s.run("", "envelope r.json --criterion ratio --json fits.json");
  ASSERT_EQ(o.status, 0) << o.err;
  const json run = json::parse(slurp(s / "r.json"))["interpretation"]["envelopes"];
  EXPECT_EQ(run.back()["group"], "all");
  const json doc = json::parse(slurp(s / "fits.json"));
  // Named as in the run's document of the same version.
  EXPECT_EQ(doc["program"], "velmor3");
  EXPECT_EQ(doc["schema_version"], 2);
  const json fits = doc["fits"];
  ASSERT_EQ(fits.size(), 4u);
  for (std::size_t f = 0; f < 4; ++f) {
    const json& want = run.back()["fits"][f];
    EXPECT_EQ(fits[f]["plane"], want["plane"]);
    EXPECT_EQ(fits[f]["n"], want["n"]);
    EXPECT_EQ(fits[f]["sigma3_range_kpa"], want["sigma3_range_kpa"]);
    for (const char* k : {"phi_deg", "c_kpa"}) {
      EXPECT_NEAR(fits[f][k].get<double>(), want[k].get<double>(), 1e-4 * (1 + std::abs(want[k].get<double>())));
    }
  }
  // The run did not ask for strain=5 or deviator: taken again from the
  // series (and the report's failure reading), as a run asking for them.
  ASSERT_EQ(s.run("", "short.dat short2.out --json r2.json --criterion strain=5 --criterion deviator").status, 0);
  for (const char* c : {"strain=5", "deviator"}) {
    const Outcome again = s.run("", std::string("envelope r.json --criterion ") + c);
    const Outcome direct = s.run("", std::string("envelope r2.json --criterion ") + c);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, direct.out) << c;
  }
  // A document of an earlier version, its stresses named sigma3_eff_kpa and
  // sigma1_eff_kpa in the failure points and the series: the same points.
  for (const char* file : {"r.json", "r2.json"}) {
    std::string old = slurp(s / file);
    for (const auto& [now, former] : {std::pair<std::string, std::string>{"\"sigma3_kpa\"", "\"sigma3_eff_kpa\""},
                                      {"\"sigma1_kpa\"", "\"sigma1_eff_kpa\""}}) {
      for (std::size_t at = old.find(now); at != std::string::npos; at = old.find(now, at)) {
        old.replace(at, now.size(), former);
      }
    }
    ASSERT_EQ(old.find("\"sigma3_kpa\""), std::string::npos);
    spit(s / (std::string("old-") + file), old);
  }
  for (const char* c : {"ratio", "strain=5", "deviator"}) {
    const Outcome now = s.run("", std::string("envelope r.json --criterion ") + c);
    const Outcome former = s.run("", std::string("envelope old-r.json --criterion ") + c);
    ASSERT_EQ(former.status, 0) << former.err;
    EXPECT_EQ(former.out, now.out) << c;
  }
  // A document without series cannot give another criterion.
  spit(s / "bare.json", R"({"interpretation": {"tests": [{"failure": {"ratio": {}}}]}})");
  const Outcome bare = s.run("", "envelope bare.json");
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.err, "bare.json: error: interpretation.tests[0].series: missing\n");
}

struct BadInput {
  const char* name;
  const char* text;
  const char* err;
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class E2eEnvelopeErrors : public ::testing::TestWithParam<BadInput> {};

TEST_P(E2eEnvelopeErrors, NameFileLineAndColumn) {
  Scratch s(std::string("envelope-bad-") + GetParam().name);
  spit(s / "in.csv", GetParam().text);
  const Outcome o = s.run("", "envelope in.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, std::string(GetParam().err) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, E2eEnvelopeErrors,
    ::testing::Values(
        BadInput{"missing_column", "sigma3_kpa,sigma1\n1,2\n",
                 "in.csv:1: error: no column sigma1_kpa (or sigma1_eff_kpa)"},
        BadInput{"not_a_number", "sigma3_kpa,sigma1_kpa\n70,262\n146,48 7\n",
                 "in.csv:3:5: error: column 2 sigma1_kpa: \"48 7\" is not a number"},
        // A former name is named as the file has it.
        BadInput{"empty_value", "a,sigma3_eff_kpa,sigma1_eff_kpa\n1,,262\n",
                 "in.csv:2:3: error: column 2 sigma3_eff_kpa: \"\" is not a number"},
        BadInput{"short_row", "sigma3_kpa,x,sigma1_kpa\n70,1,262\n146\n",
                 "in.csv:3: error: column 3 sigma1_kpa: no value"},
        BadInput{"open_quote", "sigma3_kpa,sigma1_kpa\n70,\"262\n", "in.csv:2:4: error: column 2: a quoted cell is not closed"},
        BadInput{"one_point", "sigma3_kpa,sigma1_kpa\n70,262\n",
                 "velmor3: error: envelope: in.csv: fewer than two failure points (1): a fit needs two or more; give more files or another --criterion"},
        BadInput{"bad_json", "{\"interpretation\": {\n  \"tests\": [,]}}",
                 "in.csv:2:13: error: not a JSON document"},
        BadInput{"json_number_out_of_range", "{\"x\": 8E888}", "in.csv: error: not a JSON document (a number out of range)"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(E2eEnvelope, FilesThatCannotBeRead) {
  Scratch s("envelope-files");
  std::filesystem::create_directory(s / "folder");
  const Outcome missing = s.run("", "envelope nope.csv");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "nope.csv: error: cannot read file: No such file or directory\n");
  const Outcome folder = s.run("", "envelope folder");
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "folder: error: is a folder, not a file\n");
}

TEST(E2eEnvelope, UnknownCriterionIsAUsageError) {
  Scratch s("envelope-usage");
  const Outcome o = s.run("", "envelope in.csv --criterion strain=");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("unknown failure criterion 'strain=' (deviator, ratio or strain=X)"), std::string::npos);
  EXPECT_EQ(s.run("", "x.dat x.out --criterion peak").status, 2);
}

}  // namespace
}  // namespace velmor::e2e
