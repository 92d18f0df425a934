// The second way in: a test sheet and the logger's exports evaluated by the
// standards' formulas in SI units. The formulas on values worked by hand,
// exports made from known physics, exports as loggers write them, the
// refusals, and the bundled series evaluated both ways.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ags/values.hpp"
#include "e2e_support.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"
#include "model/criteria.hpp"
#include "model/evaluation.hpp"
#include "model/run.hpp"
#include "evaluation/sheet/formulas.hpp"
#include "evaluation/sheet/from_export.hpp"
#include "writers/charts.hpp"

namespace velmor {
namespace {

// ------------------------------------------------------------ the formulas

TEST(StandardsFormulas, GiveTheValuesWorkedByHand) {
  const standards::Consolidated c = standards::consolidated(38, 76, -3, nullptr);
  EXPECT_NEAR(c.volume0_cm3, 86.193, 5e-4);
  EXPECT_NEAR(c.eps_v * 100, 3.4806, 5e-5);
  EXPECT_NEAR(c.eps_a * 100, 1.1602, 5e-5);
  EXPECT_NEAR(c.height_mm, 75.118, 5e-4);
  EXPECT_NEAR(c.area_mm2, 1107.49, 5e-3);
  EXPECT_NEAR(c.volume_cm3, 83.193, 5e-4);
  const double dh = -0.8;  // measured: 0.8 mm of 76
  EXPECT_NEAR(standards::consolidated(38, 76, -3, &dh).eps_a, 0.8 / 76, 1e-12);

  EXPECT_NEAR(standards::axial_strain(3.8, 76), 0.05, 1e-15);
  EXPECT_NEAR(standards::volumetric_strain(-1.6639, 83.193), 0.02, 1e-5);
  EXPECT_NEAR(standards::area_undrained(1134.115, 0.05), 1193.81, 5e-3);
  EXPECT_NEAR(standards::area_drained(1134.115, 0.05, 0.02), 1169.93, 5e-3);
  EXPECT_NEAR(standards::deviator_kpa(0.1, 1000), 100, 1e-12);  // 100 N on 1000 mm²
  EXPECT_NEAR(standards::membrane_kpa(1400, 0.2, 0.10, 38), 2.947, 5e-4);
  // Side drains over half the perimeter of a 38 mm specimen: 10 kPa from
  // 2 % strain on, half of it at 1 %, none before shearing.
  const double half = std::numbers::pi * 38 / 2, a = std::numbers::pi * 38 * 38 / 4;
  EXPECT_NEAR(standards::drains_kpa(half, a, 0.05), 10.00, 5e-3);
  EXPECT_NEAR(standards::drains_kpa(half, a, 0.01), 5.00, 5e-3);
  EXPECT_EQ(standards::drains_kpa(half, a, 0), 0);
}

TEST(StandardsE50, SecantModulusAtHalfThePeakOfEitherWayIn) {
  // q 0, 40, 60, 100, 90 kPa at 0, 0.5, 1.5, 3, 4 % strain: the peak 100 kPa,
  // half of it reached at 1.0 % (between 40 and 60 kPa): E50 = 50 kPa / 0.01.
  results::TestModel m;
  const double strain[] = {0, 0.5, 1.5, 3, 4}, q[] = {0, 40, 60, 100, 90};
  for (int i = 0; i < 5; ++i) results::push_reading(m.series, strain[i], 0, 100, q[i], 0);
  m.failure_reading = 4;
  const results::FailurePoint p = results::failure_point(m, *results::parse_criterion("deviator"));
  ASSERT_TRUE(p.strain50_pct && p.e50_mpa);
  EXPECT_NEAR(*p.strain50_pct, 1.0, 1e-12);
  EXPECT_NEAR(*p.e50_mpa, 5.0, 1e-12);
  // No deviator stress at failure: no modulus.
  m.failure_reading = 1;
  EXPECT_FALSE(results::failure_point(m, *results::parse_criterion("deviator")).e50_mpa);
}

// ------------------------------------------------------------ known physics

// A shearing with a known deviator stress and volume change, written as a
// logger without channel names writes it: "INDEX, TIME STAMP, TIME (ms),
// DEV 1 INPUT 1 ... 4", no units, a trailing comma on every row.
// `drained`: the specimen drains (its volume changes, its area takes the
// volume change); `pore_share`: the pore pressure's rise as a share of q
// (by default none drained, 0.6 undrained); `pore_channel`: whether the
// logger recorded it; `declare`: what the sheet says of the shearing's
// drainage or the test's type (by default `drainage` as the physics).
struct Shearing {
  bool drained = false;
  double d = 38, h = 76, dv_c = -3.0;
  double cell = 500, back = 300;
  std::optional<double> pore_share;
  bool pore_channel = true;
  std::optional<std::string> declare;
  double share() const { return pore_share.value_or(drained ? 0 : 0.6); }
};

std::string channels_of(const Shearing& k) {
  return std::string("[channels]\n"
                     "\"DEV 1 INPUT 1\" = \"axial displacement [mm]\"\n"
                     "\" DEV 1 INPUT 2 \" = \"axial load [N]\"\n") +  // blanks around a heading do not count
         (k.pore_channel ? "\"DEV 1 INPUT 3\" = \"pore pressure [kPa]\"\n" : "") +
         "\"DEV 1 INPUT 4\" = \"volume change [ml]\"\n";
}

std::string sheet_of(const Shearing& k, const std::string& extra = "") {
  char b[1024];
  const std::string declare =
      k.declare.value_or(std::string("drainage = \"") + (k.drained ? "drained" : "undrained") + "\"");
  std::snprintf(b, sizeof b,
                "title = \"known physics\"\n%s\n[[test]]\nshear = \"t.csv\"\ndiameter_mm = %g\nheight_mm = %g\n"
                "mass_g = 170\nwater_content_pct = 28\nparticle_density_mg_m3 = 2.68\ncell_pressure_kpa = %g\n"
                "back_pressure_kpa = %g\nconsolidation_volume_change_cm3 = %g\n"
                "membrane_thickness_mm = 0.2\nmembrane_modulus_kpa = 1400\nside_drains = \"filter paper\"\n"
                "%s\n%s",
                channels_of(k).c_str(), k.d, k.h, k.cell, k.back, k.dv_c, declare.c_str(), extra.c_str());
  return b;
}

// The readings: q rises to a peak of 150 kPa at 6 % strain; the load is
// what that q needs on the area of the standards' formula plus the
// corrections, so that the evaluation must give q back.
struct Reading {
  double ms, s, f_n, u, v, q;
};

std::vector<Reading> readings(const Shearing& k) {
  const standards::Consolidated c = standards::consolidated(k.d, k.h, k.dv_c, nullptr);
  std::vector<Reading> rows;
  for (int i = 0; i <= 40; ++i) {
    const double eps_a = 0.003 * i, x = eps_a / 0.06;
    const double q = 150 * std::sqrt(x * std::exp(1 - x));
    const double eps_v = k.drained ? 0.2 * eps_a - 1.5 * eps_a * eps_a : 0;
    const double area = k.drained ? standards::area_drained(c.area_mm2, eps_a, eps_v)
                                  : standards::area_undrained(c.area_mm2, eps_a);
    const double load = q + standards::membrane_kpa(1400, 0.2, eps_a, c.diameter_mm) +
                        standards::drains_kpa(std::numbers::pi * c.diameter_mm / 2, area, eps_a);
    const double u = k.back + k.share() * q * std::min(1.0, x);
    rows.push_back({150000.0 * i, 1.5 + eps_a * c.height_mm, load * area / 1000, u, -eps_v * c.volume_cm3, q});
  }
  return rows;
}

std::string export_of(const std::vector<Reading>& rows, bool pore_channel = true) {
  std::string s = std::string("INDEX, TIME STAMP, TIME (ms), DEV 1 INPUT 1, DEV 1 INPUT 2, ") +
                  (pore_channel ? "DEV 1 INPUT 3, " : "") + "DEV 1 INPUT 4,\r\n";
  char b[256];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Reading& r = rows[i];
    std::snprintf(b, sizeof b, "%zu, 14:%02zu:00, %.0f, %.6f, %.6f, ", i + 1, i, r.ms, r.s, r.f_n);
    s += b;
    if (pore_channel) {
      std::snprintf(b, sizeof b, "%.5f, ", r.u);
      s += b;
    }
    std::snprintf(b, sizeof b, "%.6f,\r\n", r.v);
    s += b;
  }
  return s;
}

TEST(StandardsKnownPhysics, FailureIsTheFormulasOfTheUndrainedAndTheDrainedShearing) {
  for (const bool drained : {false, true}) {
    Shearing k;
    k.drained = drained;
    const std::vector<Reading> rows = readings(k);
    const import::Sheet sheet = import::read_sheet(sheet_of(k), "s.toml");
    // No cell-pressure channel: the sheet's value at every reading.
    const import::LoggerExport e =
        import::read_export(export_of(rows), "t.csv", {&sheet.channels, k.cell, k.back});
    EXPECT_FALSE(e.cell_recorded);
    EXPECT_NEAR(e.time_min[1], 2.5, 1e-12);  // 150000 ms
    results::Results run;
    run.add_test(standards::test_from_export(sheet, 1, e, "t.csv"));
    const results::FailurePoint& p = run.evaluation().at_report_failure[0];
    ASSERT_TRUE(p.defined);
    EXPECT_EQ(p.reading, 21) << "peak at 6 % strain";
    EXPECT_NEAR(p.axial_strain_pct, 6.0, 1e-6);
    EXPECT_NEAR(p.q_kpa, 150, 1e-3) << (drained ? "drained" : "undrained");
    EXPECT_NEAR(p.sigma3_eff_kpa, k.cell - rows[20].u, 1e-4);
    EXPECT_NEAR(p.du_kpa, rows[20].u - k.back, 1e-4);
    EXPECT_EQ(run.evaluation().kinds[0].type, drained ? results::TestType::CD : results::TestType::CU);
    // Every reading, not only the peak.
    const results::Series& s = run.tests()[0].series;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(s.q_kpa[i], rows[i].q, 1e-3) << i;
  }
}

TEST(StandardsKnownPhysics, TheCellAndBackPressureOfEachReadingAsMeasured) {
  // A drained shearing whose export records the cell and back pressure and
  // no pore pressure: σ3′ of each reading is its cell less its back pressure.
  const std::string sheet_text =
      "title = \"x\"\n[[test]]\nreadings = \"t.csv\"\ndiameter_mm = 50\nheight_mm = 100\nmass_g = 400\n"
      "water_content_pct = 20\nparticle_density_mg_m3 = 2.65\ncell_pressure_kpa = 999\nback_pressure_kpa = 999\n";
  const std::string text =
      "Date time;Axial displacement [mm];Axial load [kN];Cell pressure [kPa];Back pressure [kPa];Volume change [cm3];\n"
      "2026-11-03 23:59:30;0,00;0,000;400,0;200,0;0,00;\n"
      "2026-11-04 00:00:30;0,50;0,100;410,0;205,0;-0,20;\n"
      "04.11.2026 00:01:30.5;1,00;0,180;420,0;190,0;-0,40;\n";
  const import::Sheet sheet = import::read_sheet(sheet_text, "s.toml");
  const import::LoggerExport e = import::read_export(text, "t.csv", {&sheet.channels, 999.0, 999.0});
  ASSERT_TRUE(e.cell_recorded && e.back_recorded);
  EXPECT_EQ(e.delimiter, ';');
  EXPECT_NEAR(e.time_min[2], 2 + 0.5 / 60, 1e-9);  // across midnight
  const results::TestModel m = standards::test_from_export(sheet, 1, e, "t.csv");
  // The volume changed and no pore pressure was measured: drained.
  ASSERT_TRUE(m.kind);
  EXPECT_EQ(m.kind->kind.type, results::TestType::CD);
  EXPECT_FALSE(m.kind->declared);
  const double sigma3[] = {200, 205, 230};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m.series.sigma3_eff_kpa[static_cast<std::size_t>(i)], sigma3[i], 1e-9) << i;
  }
  EXPECT_EQ(m.failure_reading, 3);
  EXPECT_TRUE(m.specimen_values.empty() && m.readings.empty());
}

// ------------------------------------------------------------ the kind

// A test as the laboratory ran it and as its sheet describes it, and the
// one kind every output must follow.
struct KindCase {
  std::string name;
  Shearing k;
  results::TestType type;
  bool declared;
  std::vector<std::string> flags;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

Shearing physics(bool drained, std::optional<std::string> declare, bool pore_channel = true,
                 std::optional<double> pore_share = std::nullopt) {
  Shearing k;
  k.drained = drained;
  k.declare = std::move(declare);
  k.pore_channel = pore_channel;
  k.pore_share = pore_share;
  return k;
}

class StandardsKind : public testing::TestWithParam<KindCase> {};

TEST_P(StandardsKind, OneKindFollowedByTheAreaTheWordsAndTheFlags) {
  const KindCase& c = GetParam();
  const std::vector<Reading> rows = readings(c.k);
  const import::Sheet sheet = import::read_sheet(sheet_of(c.k), "s.toml");
  const import::LoggerExport e =
      import::read_export(export_of(rows, c.k.pore_channel), "t.csv", {&sheet.channels, c.k.cell, c.k.back});
  results::Results run;
  run.add_test(standards::test_from_export(sheet, 1, e, "t.csv"));
  const results::Evaluation& ev = run.evaluation();
  const results::TestModel& m = run.tests()[0];
  EXPECT_EQ(ev.kinds[0].type, c.type);
  EXPECT_EQ(ev.kind_statements[0].declared, c.declared) << ev.kind_statements[0].reason;
  std::vector<std::string> flags;
  for (const results::TestFlag& f : ev.flags[0]) flags.push_back(f.code);
  EXPECT_EQ(flags, c.flags);
  const bool drained = c.type == results::TestType::CD;
  EXPECT_NE(m.titles[2].find(drained ? "; drained shearing" : "; undrained shearing"), std::string::npos)
      << m.titles[2];
  const results::FailurePoint& p = ev.at_report_failure[0];
  ASSERT_TRUE(p.defined);
  // The area of the kind: q as the physics made it only where the kind's
  // area is the physics' own.
  if (drained == c.k.drained) {
    EXPECT_NEAR(p.q_kpa, 150, 1e-3);
  }
  if (drained) {
    EXPECT_TRUE(std::isnan(p.A_f));
  } else if (c.k.pore_channel && !c.k.drained) {
    EXPECT_NEAR(p.A_f, c.k.share(), 1e-4);
  }
  // What was not measured is not a number, nor a picture.
  EXPECT_EQ(std::isnan(p.u_kpa), !c.k.pore_channel);
  bool pore_picture = false;
  for (const auto& [name, svg] : writers::pictures(run)) {
    pore_picture = pore_picture || name.find("pore-pressure") != std::string::npos;
  }
  EXPECT_EQ(pore_picture, c.k.pore_channel && c.type != results::TestType::UU);
  // The AGS4 code: the one declared, else that of the kind; a drained test
  // without a transducer claims no pore-pressure measurement (CD, no PWPI).
  const ags::TestValues v = ags::from_model(run).tests[0];
  const std::string declared = c.k.declare.value_or("");
  const std::string code = declared.rfind("type = ", 0) == 0 ? declared.substr(8, declared.size() - 9)
                           : c.type == results::TestType::UU ? "UU"
                           : c.type == results::TestType::CU ? "CIUC"
                           : c.k.pore_channel                ? "CIDC"
                                                             : "CD";
  EXPECT_EQ(v.type, code);
  EXPECT_EQ(std::isnan(v.pore_start_kPa), drained && !c.k.pore_channel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardsKind,
    testing::Values(
        // A drained test whose logger reads the pore pressure, the sheet
        // naming only its drainage boundaries: drained by the readings.
        KindCase{"drained, boundaries only", physics(true, "drainage = \"both ends\""), results::TestType::CD, false, {}},
        KindCase{"drained, declared CIDC", physics(true, "type = \"CIDC\""), results::TestType::CD, true, {}},
        KindCase{"drained, no pore channel", physics(true, "", false), results::TestType::CD, false, {}},
        KindCase{"undrained, undeclared", physics(false, ""), results::TestType::CU, false, {}},
        // An overconsolidated clay: the pore pressure hardly moves, but no
        // volume change: undrained, declared or not.
        KindCase{"undrained, A 0.01, declared", physics(false, "drainage = \"undrained\"", true, 0.01),
                 results::TestType::CU, true, {}},
        KindCase{"undrained, A 0.01, undeclared", physics(false, "", true, 0.01), results::TestType::CU, false, {}},
        KindCase{"undrained, no pore channel", physics(false, "", false), results::TestType::UU, false, {}},
        // Declarations the readings contradict: kept, and flagged.
        KindCase{"declared drained, pore pressure rose", physics(true, "type = \"CD\"", true, 0.8),
                 results::TestType::CD, true, {results::kDrainedButPorePressureChanged}},
        KindCase{"declared undrained, volume changed", physics(true, "type = \"CIUC\""), results::TestType::CU, true,
                 {results::kUndrainedButVolumeChanged}},
        // Undeclared, volume and pore pressure both changed: undrained, flagged.
        KindCase{"undeclared, both changed", physics(true, "", true, 0.8), results::TestType::CU, false,
                 {results::kUndrainedButVolumeChanged}}),
    [](const testing::TestParamInfo<KindCase>& i) {
      std::string n;
      for (char ch : i.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST(StandardsKind, TheReportSheetsTypeWinsAndMustAgreeWithTheTestSheet) {
  // The report sheet declares the drained test of an undeclared sheet CD:
  // evaluated drained. Where the test sheet says otherwise, refused.
  for (const bool contradict : {false, true}) {
    const e2e::Scratch s(contradict ? "kind-contradict" : "kind-report");
    const Shearing k = physics(true, contradict ? "type = \"CIUC\"" : "");
    e2e::spit(s / "s.toml", sheet_of(k));
    e2e::spit(s / "t.csv", export_of(readings(k)));
    e2e::spit(s / "info.toml", "[test.1]\ntype = \"CIDC\"\n");
    const e2e::Outcome r = s.run("", "evaluate s.toml --info info.toml --json r.json");
    if (contradict) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("s.toml:21: error: [[test]] 1 is declared CU here and CD in the report sheet info.toml"),
                std::string::npos)
          << r.err;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(e2e::slurp(s / "r.json"));
    const nlohmann::json& t = j["interpretation"]["tests"][0];
    EXPECT_EQ(t["test_type"], "CD");
    EXPECT_EQ(t["kind_declared"], true);
    EXPECT_NEAR(t["failure"]["deviator"]["q_kpa"].get<double>(), 150, 1e-3);
  }
}

TEST(StandardsKind, BothWaysInGiveTheOneKindOfTheReadings) {
  // The same undeclared export evaluated from the sheet and imported into a
  // data file: the one rule gives the same kind.
  const struct {
    bool drained, pore_channel;
    const char* type;
  } cases[] = {{true, true, "CD"}, {true, false, "CD"}, {false, true, "CU"}, {false, false, "UU"}};
  for (const auto& c : cases) {
    const e2e::Scratch s("kind-both-ways");
    const Shearing k = physics(c.drained, "", c.pore_channel);
    e2e::spit(s / "s.toml", sheet_of(k));
    e2e::spit(s / "t.csv", export_of(readings(k), c.pore_channel));
    const e2e::Outcome ev = s.run("", "evaluate s.toml --json e.json");
    ASSERT_EQ(ev.status, 0) << ev.err;
    const e2e::Outcome imp = s.run("", "import s.toml -o d.dat");
    ASSERT_EQ(imp.status, 0) << imp.err;
    const e2e::Outcome run = s.run("", "d.dat d.out --json d.json");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* file : {"e.json", "d.json"}) {
      const nlohmann::json t = nlohmann::json::parse(e2e::slurp(s / file))["interpretation"]["tests"][0];
      EXPECT_EQ(t["test_type"], c.type) << file << " " << t["kind_reason"];
      EXPECT_EQ(t["kind_declared"], false) << file;
      EXPECT_EQ(t["series"]["u_kpa"][3].is_null(), !c.pore_channel) << file;
    }
  }
}

TEST(StandardsKind, TheSheetRefusesATypeItDoesNotKnowOrThatItsDrainageContradicts) {
  const struct {
    std::string declare, message;
  } cases[] = {
      {"type = \"CXYZ\"", "s.toml:21:8: error: [[test]] 1: type is \"CXYZ\": write a test type of the AGS4 dictionary"},
      {"type = \"CD\"\ndrainage = \"undrained\"", "s.toml:22:12: error: [[test]] 1: drainage = \"undrained\" contradicts type = \"CD\""},
  };
  for (const auto& c : cases) {
    Shearing k = physics(false, c.declare);
    try {
      import::read_sheet(sheet_of(k), "s.toml");
      ADD_FAILURE() << c.declare;
    } catch (const InputError& x) {
      EXPECT_NE(std::string(x.what()).find(c.message), std::string::npos) << x.what();
    }
  }
}

// ------------------------------------------------------------ refusals

struct Slip {
  std::string sheet_extra, text, message;
};
void PrintTo(const Slip& s, std::ostream* os) { *os << s.message; }

class StandardsSlip : public testing::TestWithParam<Slip> {};

TEST_P(StandardsSlip, NamesTheFileLineAndColumn) {
  const Slip& c = GetParam();
  try {
    const import::Sheet sheet = import::read_sheet(sheet_of(Shearing{}, c.sheet_extra), "s.toml");
    const import::LoggerExport e = import::read_export(c.text, "t.csv", {&sheet.channels, 500.0, 300.0});
    standards::test_from_export(sheet, 1, e, "t.csv");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& x) {
    EXPECT_EQ(x.what(), c.message);
  }
}

const std::string kMapped = "TIME (ms), DEV 1 INPUT 1, DEV 1 INPUT 2,\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardsSlip,
    testing::Values(
        Slip{"", kMapped + "0, 1.5, 0,\n100, 1.6x, 2,\n",
             "t.csv:3:6: error: column 2 (DEV 1 INPUT 1): \"1.6x\" is not a number"},
        Slip{"", kMapped + "0, 1.5, 0,\n100,\n", "t.csv:3: error: the row has 2 columns, the header 3 or more"},
        Slip{"", kMapped + "0, 1.5, 0,\n100, 80, 2,\n",
             "t.csv:3: error: the axial displacement leaves no specimen: the strain is 100 % or more of the specimen at the "
             "start of shearing"},
        Slip{"", "Date time, DEV 1 INPUT 1, DEV 1 INPUT 2,\n2026-11-03 08:15, 1.5, 0,\n2026-13-03 08:16, 1.6, 2,\n",
             "t.csv:3:1: error: column 1 (Date time): \"2026-13-03 08:16\" is not a date and time such as 2026-11-03 "
             "08:15:02.5 or 03.11.2026 08:15:02"},
        Slip{"", "INDEX, DEV 1 INPUT 1, DEV 1 INPUT 2,\n1, 1.5, 0,\n",
             "t.csv:1: error: no column for the time (time_min or \"Time [ms|s|min|h]\", or a date and time: date_time or "
             "\"Date time\" (without a unit))"}));

TEST(StandardsSlip, AChannelMapNamingNoChannelIsRefusedAtItsLine) {
  const std::string text = "title = \"x\"\n[channels]\n\"DEV 1 INPUT 2\" = \"axial force [kN]\"\n"
                           "\"DEV 1 INPUT 3\" = \"axial load [lbf]\"\n";
  try {
    import::read_sheet(text, "s.toml");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& x) {
    EXPECT_EQ(std::string(x.what()).substr(0, 74),
              "s.toml:3:1: error: [channels] \"DEV 1 INPUT 2\": \"axial force [kN]\" names no");
  }
  try {
    import::read_sheet("title = \"x\"\n[channels]\n\"DEV 1 INPUT 3\" = \"axial load [lbf]\"\n", "s.toml");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& x) {
    EXPECT_EQ(std::string(x.what()),
              "s.toml:3:1: error: [channels] \"DEV 1 INPUT 3\": unit lbf is not one of the units of the axial load: "
              "axial_load_kn or \"Axial load [N|kN]\"");
  }
}

// ------------------------------------------------------------ the command

TEST(StandardsCommand, TheBundledSeriesGivesTheFailurePointsOfItsImport) {
  e2e::Scratch s("evaluate-command");
  const std::string sheet = e2e::source_path("examples/logger/sheet.toml");
  const e2e::Outcome ev = s.run("", "evaluate '" + sheet + "' --json e.json --csv csv --plots plots --html e.html");
  ASSERT_EQ(ev.status, 0) << ev.err;
  EXPECT_EQ(ev.out, "velmor3 evaluate: 3 tests, 363 readings evaluated\n");
  ASSERT_EQ(s.run("", "import '" + sheet + "' -o cu.dat").status, 0);
  ASSERT_EQ(s.run("", "cu.dat cu.out --json i.json").status, 0);
  const auto a = nlohmann::json::parse(e2e::slurp(s / "e.json"));
  const auto b = nlohmann::json::parse(e2e::slurp(s / "i.json"));
  ASSERT_EQ(a["interpretation"]["tests"].size(), 3u);
  // CU-2's measured height change and volume change are not those of an
  // isotropic consolidation: its data file holds the height, and its
  // reduction's area at the start of shear is 1121.6 mm2 for the measured
  // 1092.8 mm2 (import's note, docs/import.md), so its q is that much lower.
  const double area_ratio[] = {1, 1092.786 / 1121.580, 1};
  for (std::size_t t = 0; t < 3; ++t) {
    const auto& x = a["interpretation"]["tests"][t]["failure"]["deviator"];
    const auto& y = b["interpretation"]["tests"][t]["failure"]["deviator"];
    // The same reading; the data file's reduction takes the membrane in its
    // own way, within 0.15 % of strain and 1 % of q (docs/evaluate.md).
    EXPECT_EQ(x["reading"], y["reading"]) << t;
    EXPECT_NEAR(x["axial_strain_pct"].get<double>(), y["axial_strain_pct"].get<double>(), 0.15) << t;
    EXPECT_NEAR(x["q_kpa"].get<double>() * area_ratio[t], y["q_kpa"].get<double>(), 0.01 * y["q_kpa"].get<double>())
        << t;
    EXPECT_NEAR(x["sigma3_kpa"].get<double>(), y["sigma3_kpa"].get<double>(), 1.0) << t;
    EXPECT_NEAR(x["u_kpa"].get<double>(), y["u_kpa"].get<double>(), 0.01) << t;
    // The specimen as both ways state it from the sheet. (At the end of
    // consolidation they differ: the data file carries the consolidation as
    // an area ratio and a height, from which its reduction forms the volume
    // again.) The cell pressure: the mean of the export in the data file,
    // that of the first reading of shearing here.
    const auto& p = a["interpretation"]["tests"][t];
    const auto& r = b["interpretation"]["tests"][t];
    EXPECT_NEAR(p["cell_pressure_kpa"].get<double>(), r["cell_pressure_kpa"].get<double>(), 0.5) << t;
    for (const char* key : {"diameter_mm", "height_mm", "mass_g", "water_content_pct", "void_ratio"}) {
      EXPECT_NEAR(p["specimen"]["initial"][key].get<double>(), r["specimen"]["initial"][key].get<double>(), 0.01)
          << t << " " << key;
    }
    EXPECT_NEAR(p["specimen"]["final"]["water_content_pct"].get<double>(),
                r["specimen"]["final"]["water_content_pct"].get<double>(), 0.01)
        << t;
  }
  EXPECT_TRUE(std::filesystem::exists(s / "csv" / "series-01.csv"));
  EXPECT_FALSE(std::filesystem::exists(s / "csv" / "readings-01.csv"));
  const std::string html = e2e::slurp(s / "e.html");
  EXPECT_EQ(html.find("Report of the reduction"), std::string::npos);
  // The page names its input as what it is.
  EXPECT_NE(html.find("<th class=\"t\">Test sheet</th><td class=\"t\">"), std::string::npos);
  EXPECT_EQ(html.find("<th class=\"t\">Data file</th>"), std::string::npos);

  // No output named; an output over an input; an existing output.
  const auto files = e2e::snapshot(s.dir());
  EXPECT_EQ(s.run("", "evaluate '" + sheet + "'").status, 2);
  const e2e::Outcome over = s.run("", "evaluate '" + sheet + "' --json '" + sheet + "' --overwrite");
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("would replace the test sheet"), std::string::npos) << over.err;
  const e2e::Outcome again = s.run("", "evaluate '" + sheet + "' --json e.json");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(e2e::snapshot(s.dir()), files);
}

}  // namespace
}  // namespace velmor
