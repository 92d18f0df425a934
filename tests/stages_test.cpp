// The stages before shearing from the logger's exports: the formulas of the
// B checks and the consolidation on values worked by hand, a consolidation
// from Terzaghi's solution and a saturation with chosen B values given back,
// the sheet's keys and the exports' refusals, and the bundled CU series in
// every output, one export of a whole test against an export per stage.
#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ags_checker.hpp"
#include "e2e_support.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"
#include "model/evaluation.hpp"
#include "model/shearing.hpp"
#include "evaluation/sheet/formulas.hpp"
#include "evaluation/sheet/from_export.hpp"
#include "evaluation/sheet/stages.hpp"
#include "text/number.hpp"

namespace velmor {
namespace {

using standards::Drainage;

// ------------------------------------------------------------ the formulas

TEST(StagesFormulas, GiveTheValuesWorkedByHand) {
  EXPECT_NEAR(standards::b_value(48.5, 50), 0.97, 1e-12);
  // c_v = π D² / (λ t100): π 38² / (4 · 20) mm²/min = 56.71 mm²/min, times
  // 525 960 min/year and 10⁻⁶ m²/mm².
  EXPECT_NEAR(standards::cv_m2_per_year(38, 4, 20), 29.825, 5e-4);
  EXPECT_NEAR(standards::cv_m2_per_year(38, 1, 20), 4 * 29.825, 2e-3);
  const std::pair<Drainage, double> lambda[] = {{Drainage::one_end, 1}, {Drainage::both_ends, 4},
                                                {Drainage::radial, 64}, {Drainage::radial_one_end, 72},
                                                {Drainage::radial_both_ends, 100}};
  for (const auto& [d, l] : lambda) EXPECT_EQ(standards::drainage_lambda(d), l);
  // 3.6 cm³ out of 86.193 cm³ under 200 kPa more effective stress.
  EXPECT_NEAR(standards::mv_m2_per_mn(3.6 / 86.193, 200), 0.2088, 5e-5);
  EXPECT_EQ(standards::time_to_failure_factor(Drainage::both_ends, false), 2.1);
  EXPECT_EQ(standards::time_to_failure_factor(Drainage::one_end, true), 8.5);
  EXPECT_EQ(standards::time_to_failure_factor(Drainage::radial, true), 0);  // none known
  // 8 % in 2.1 · 20 = 42 min.
  EXPECT_NEAR(results::rate_from_time_to_failure(8, 42), 11.4286, 5e-5);
}

// ------------------------------------------------------------ known physics

// Terzaghi's average degree of consolidation at time factor T.
double terzaghi(double T) {
  double s = 0;
  for (int m = 0; m < 200; ++m) {
    const double M = std::numbers::pi / 2 * (2 * m + 1);
    s += 2 / (M * M) * std::exp(-M * M * T);
  }
  return T > 0 ? 1 - s : 0;
}

// A consolidation of a 38 × 76 mm specimen losing `dv_end` cm³ with the
// coefficient `cv` (m²/year) over the drainage path `hdr_mm`, read at t =
// 0, 0.1, 0.25 min and then at the squares of 0.5 ... 15 min^½.
import::LoggerExport consolidation_export(double cv, double hdr_mm, double dv_end) {
  import::LoggerExport e;
  e.volume_cm3.emplace();
  e.pore_kpa.emplace();
  e.displacement_recorded = e.load_recorded = false;
  std::vector<double> times = {0, 0.1, 0.25};
  for (int k = 1; k <= 30; ++k) times.push_back(k * k / 4.0);
  int line = 4;
  for (double t : times) {
    const double T = cv / (365.25 * 1440) * t / (hdr_mm * hdr_mm * 1e-6);
    const double U = terzaghi(T);
    e.time_min.push_back(t);
    e.volume_cm3->push_back(dv_end * U);
    e.cell_kpa.push_back(400);
    e.back_kpa.push_back(300);
    e.pore_kpa->push_back(300 + 90 * (1 - U));
    e.line.push_back(line++);
  }
  return e;
}

struct Terzaghi {
  Drainage drainage;
  double hdr_mm, cv;
};

class StagesTerzaghi : public testing::TestWithParam<Terzaghi> {};

TEST_P(StagesTerzaghi, TheRootTimeConstructionGivesTheCoefficientBack) {
  const Terzaghi& k = GetParam();
  const standards::SetUp sp{38, 76, 168.1, 28.4, 2.68};
  const results::ConsolidationStage c =
      standards::consolidation(consolidation_export(k.cv, k.hdr_mm, -2.1), sp, k.drainage, "", nullptr);
  ASSERT_TRUE(c.t100_min && c.cv_m2_per_year) << c.no_t100;
  // The root-time line meets U = 1 at T = π/4.
  const double t100 = std::numbers::pi / 4 * k.hdr_mm * k.hdr_mm * 1e-6 / k.cv * 365.25 * 1440;
  EXPECT_NEAR(*c.t100_min, t100, 0.005 * t100);
  EXPECT_NEAR(*c.cv_m2_per_year, k.cv, 0.005 * k.cv);
  EXPECT_NEAR(c.volume_change_cm3_total, -2.1, 1e-4);  // U of the last reading just below 1
  // From 10 kPa (the first reading: cell 400, u 390) to 100 kPa.
  EXPECT_NEAR(c.sigma_eff_start_kpa, 10, 1e-9);
  EXPECT_NEAR(c.sigma_eff_end_kpa, 100, 0.01);
  EXPECT_NEAR(*c.mv_m2_per_MN, 2.1 / 86.193 / 90 * 1000, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Drainage, StagesTerzaghi,
                         testing::Values(Terzaghi{Drainage::both_ends, 38, 30}, Terzaghi{Drainage::one_end, 76, 60}));

TEST(StagesConsolidation, TheSpecimenAtTheEndFromTheMeasuredChanges) {
  import::LoggerExport e = consolidation_export(30, 38, -3.0);
  const standards::SetUp sp{38, 76, 168.1, 28.4, 2.68};
  // Isotropic without a displacement channel: H_c = H_0 (1 − ε_v / 3).
  results::ConsolidationStage c = standards::consolidation(e, sp, std::nullopt, "", nullptr);
  EXPECT_NEAR(c.volume_cm3, 83.193, 5e-4);
  EXPECT_NEAR(c.height_mm, 75.118, 5e-4);
  EXPECT_NEAR(c.area_mm2, 1107.49, 5e-3);
  // 3 cm³ of water out of 168.1 / 1.284 = 130.92 g of solids: 2.29 % less.
  EXPECT_NEAR(c.water_content_pct, 28.4 - 3.0 / (168.1 / 1.284) * 100, 1e-9);
  EXPECT_NEAR(c.void_ratio, 2.68 / (168.1 / 1.284 / 83.193) - 1, 1e-5);
  // Without a drainage: t100, but no c_v.
  EXPECT_TRUE(c.t100_min);
  EXPECT_FALSE(c.cv_m2_per_year);
  // A measured shortening of 0.8 mm.
  e.displacement_recorded = true;
  e.displacement_mm.assign(e.time_min.size(), 1.0);
  e.displacement_mm.back() = 1.8;
  c = standards::consolidation(e, sp, Drainage::both_ends, "both ends", nullptr);
  EXPECT_NEAR(*c.height_change_mm, -0.8, 1e-12);
  EXPECT_NEAR(c.height_mm, 75.2, 1e-9);
  // The rate from t100 for an undrained shearing to 8 % strain.
  standards::rate_from_t100(c, Drainage::both_ends, false, 8);
  EXPECT_NEAR(*c.time_to_failure_min, 2.1 * *c.t100_min, 1e-9);
  EXPECT_NEAR(*c.rate_from_t100_pct_h, 8 / (2.1 * *c.t100_min) * 60, 1e-9);
}

TEST(StagesConsolidation, NoT100WhereTheReadingsDoNotAllowTheConstruction) {
  const standards::SetUp sp{38, 76, 168.1, 28.4, 2.68};
  // No volume change.
  results::ConsolidationStage c =
      standards::consolidation(consolidation_export(30, 38, 0), sp, Drainage::both_ends, "both ends", nullptr);
  EXPECT_FALSE(c.t100_min);
  EXPECT_EQ(c.no_t100, "the volume changed by less than 0.01 cm3");
  // Half the volume change before the third reading.
  c = standards::consolidation(consolidation_export(3000, 38, -2), sp, Drainage::both_ends, "both ends", nullptr);
  EXPECT_FALSE(c.t100_min);
  EXPECT_NE(c.no_t100.find("fewer than three readings"), std::string::npos);
  // Stopped while still consolidating.
  c = standards::consolidation(consolidation_export(0.1, 38, -2), sp, Drainage::both_ends, "both ends", nullptr);
  EXPECT_FALSE(c.t100_min);
  EXPECT_NE(c.no_t100.find("not complete"), std::string::npos);
  standards::rate_from_t100(c, Drainage::both_ends, false, 8);
  EXPECT_FALSE(c.rate_from_t100_pct_h);
}

TEST(StagesConsolidation, TheDissipationAtTheLastReadingDecidesWhetherItEnded) {
  // u = 300 + 90 (1 − U) under a back pressure of 300 kPa: the share
  // dissipated is Terzaghi's U of the last reading. Cut at 55 % (c_v 0.8
  // m²/year over 38 mm, 225 min) the construction would give a t100 too
  // early; the whole record gives it.
  const standards::SetUp sp{38, 76, 168.1, 28.4, 2.68};
  for (const double cv : {30.0, 0.8}) {
    const import::LoggerExport e = consolidation_export(cv, 38, -2.1);
    const double U = terzaghi(cv / (365.25 * 1440) * e.time_min.back() / (38 * 38 * 1e-6));
    const results::ConsolidationStage c =
        standards::consolidation(e, sp, Drainage::both_ends, "both ends", nullptr);
    ASSERT_TRUE(c.dissipation_pct);
    EXPECT_NEAR(*c.dissipation_pct, U * 100, 1e-6) << cv;
    EXPECT_EQ(c.t100_min.has_value(), U >= 0.95) << cv;
    if (U < 0.95) {
      EXPECT_EQ(c.no_t100, "consolidation not complete: " + text::fixed(U * 100, 0) +
                               " % of the excess pore pressure dissipated at the last reading (95 % required)");
    }
  }
}

TEST(StagesFlags, WhatTheStagesFallShortOfStandsOnTheTest) {
  // B 0.94; a consolidation cut at 55 % dissipation whose volume grew by
  // 1.6 cm³ while σ′ rose from 10 to 100 kPa (a back volume read with the
  // wrong sign).
  results::TestModel m;
  results::push_reading(m.series, 0, 0, 100, 0, 300);
  results::push_reading(m.series, 5, 0, 60, 150, 340);
  m.failure_reading = 2;
  m.pore_water = results::PoreWater::measured;
  m.volume_measured = true;
  results::SaturationStage sat;
  sat.B_final = 0.94;
  m.stages.saturation = sat;
  results::ConsolidationStage c;
  c.dissipation_pct = 55;
  c.sigma_eff_start_kpa = 10;
  c.sigma_eff_end_kpa = 100;
  c.volume_change_cm3_total = 1.6;
  m.stages.consolidations = {c};
  const results::FailurePoint p = results::failure_point(m, *results::parse_criterion("deviator"));
  const std::vector<results::TestFlag> flags = results::test_flags(m, {results::StressBasis::effective, results::TestType::CU}, p);
  std::map<std::string, std::string> got;
  for (const results::TestFlag& f : flags) {
    EXPECT_TRUE(f.stage) << f.code;
    got[f.code] = f.words;
  }
  const std::map<std::string, std::string> want = {
      {results::kBBelow, "B 0.94 at the end of saturation, below 0.95"},
      {results::kConsolidationIncomplete,
       "consolidation incomplete: 55 % of the excess pore pressure dissipated at its last reading, below 95 %"},
      {results::kVolumeIncreasedInConsolidation,
       "the volume grew by 1.60 cm3 in consolidation while the effective stress rose: the sign of the volume channel "
       "is likely wrong"}};
  EXPECT_EQ(got, want);
  // The same stages in good order: no flag.
  m.stages.saturation->B_final = 0.97;
  m.stages.consolidations[0].dissipation_pct = 98;
  m.stages.consolidations[0].volume_change_cm3_total = -1.6;
  EXPECT_TRUE(results::test_flags(m, {results::StressBasis::effective, results::TestType::CU}, p).empty());
}

// A saturation: holds of (cell, back, u at the end of the hold), three
// readings each, with a ramp reading between some of them.
import::LoggerExport saturation_export(const std::vector<std::array<double, 3>>& holds, bool ramps) {
  import::LoggerExport e;
  e.pore_kpa.emplace();
  double t = 0;
  int line = 3;
  double u = holds[0][2];
  for (std::size_t h = 0; h < holds.size(); ++h) {
    if (ramps && h > 0) {  // halfway between the holds, a reading of its own
      e.time_min.push_back(t++);
      e.cell_kpa.push_back((holds[h - 1][0] + holds[h][0]) / 2);
      e.back_kpa.push_back((holds[h - 1][1] + holds[h][1]) / 2);
      e.pore_kpa->push_back(u);
      e.line.push_back(line++);
    }
    for (int k = 0; k < 3; ++k) {
      // The pore pressure settles towards the hold's value, with logger noise.
      u = k == 2 ? holds[h][2] : (u + holds[h][2]) / 2;
      e.time_min.push_back(t++);
      e.cell_kpa.push_back(holds[h][0] + (k == 1 ? 0.3 : 0));
      e.back_kpa.push_back(holds[h][1] - (k == 1 ? 0.2 : 0));
      e.pore_kpa->push_back(u);
      e.line.push_back(line++);
    }
  }
  return e;
}

TEST(StagesSaturation, BChecksWithChosenBValuesGiveThemBack) {
  for (const bool ramps : {false, true}) {
    // B 0.50 at 100 -> 150 kPa; cell and back pressure raised together (no
    // check); B 0.83 at 250 -> 300 kPa; back pressure raised alone (no
    // check); B 0.96 at 300 -> 360 kPa.
    const import::LoggerExport e = saturation_export({{100, 80, 80},
                                                      {150, 80, 105},
                                                      {250, 240, 240},
                                                      {300, 240, 281.5},
                                                      {300, 290, 290},
                                                      {360, 290, 347.6}},
                                                     ramps);
    const results::SaturationStage s = standards::saturation(e);
    ASSERT_EQ(s.steps.size(), 3u) << ramps;
    EXPECT_EQ(s.steps[0].B, 0.50);
    EXPECT_EQ(s.steps[1].B, 0.83);
    EXPECT_EQ(s.steps[2].B, 0.96);
    EXPECT_EQ(s.B_final, 0.96);
    // The check is read at the last reading of its hold.
    EXPECT_EQ(s.steps[2].line, e.line.back());
    EXPECT_EQ(s.steps[2].cell_before_kpa, 300);
    EXPECT_EQ(s.steps[2].u_before_kpa, 290);
    EXPECT_EQ(s.u_end_kpa, 347.6);
  }
  // Without an increment of cell pressure: no check, no final B.
  const results::SaturationStage none = standards::saturation(saturation_export({{100, 80, 80}, {100, 90, 90}}, false));
  EXPECT_TRUE(none.steps.empty());
  EXPECT_FALSE(none.B_final);
}

TEST(StagesStartOfShear, TheSaturationsVolumeChangeCountsWithEveryConsolidationStage) {
  // A saturation losing 0.6 cm³ (no displacement channel), then a
  // consolidation losing 2.4 cm³ and measured 0.5 mm shorter, of a 38 × 76 mm
  // specimen: V_0 = π 38² / 4 · 76 = 86.1927 cm³.
  import::LoggerExport sat = saturation_export({{100, 80, 80}, {150, 80, 105}}, false);
  sat.volume_cm3.emplace();
  for (std::size_t i = 0; i < sat.time_min.size(); ++i) {
    sat.volume_cm3->push_back(-0.6 * static_cast<double>(i) / static_cast<double>(sat.time_min.size() - 1));
  }
  import::LoggerExport con = consolidation_export(30, 38, -2.4);
  con.displacement_recorded = true;
  con.displacement_mm.assign(con.time_min.size(), 1.0);
  con.displacement_mm.back() = 1.5;
  import::LoggerExport shear;
  shear.pore_kpa.emplace();
  for (int i = 0; i < 3; ++i) {
    shear.time_min.push_back(i);
    shear.displacement_mm.push_back(0.5 * i);
    shear.load_kn.push_back(0.05 * i);
    shear.cell_kpa.push_back(400);
    shear.back_kpa.push_back(300);
    shear.pore_kpa->push_back(300 + 10 * i);
    shear.line.push_back(2 + i);
  }
  const import::Sheet sheet = import::read_sheet(
      "title = \"t\"\n[[test]]\nsaturation = \"s.csv\"\nconsolidation = \"c.csv\"\nshear = \"b.csv\"\n"
      "diameter_mm = 38\nheight_mm = 76\nmass_g = 168.1\nwater_content_pct = 28.4\nparticle_density_mg_m3 = 2.68\n"
      "cell_pressure_kpa = 400\nback_pressure_kpa = 300\n",
      "s.toml");
  standards::StageExports stages;
  stages.saturation = {&sat, "s.csv"};
  stages.consolidations.push_back({&con, "c.csv"});
  const results::TestModel m = standards::test_from_export(sheet, 1, shear, "b.csv", stages);
  ASSERT_TRUE(m.stages.saturation && m.stages.saturation->volume_change_cm3);
  EXPECT_NEAR(*m.stages.saturation->volume_change_cm3, -0.6, 1e-12);
  ASSERT_EQ(m.stages.consolidations.size(), 1u);
  const results::ConsolidationStage& c = m.stages.consolidations[0];
  // ΔV = −0.6 − 2.4 = −3.0 cm³: V_c = 83.1927 cm³. ΔH = −0.5 measured and
  // the saturation's isotropic third, 76 · (−0.6 / 86.1927) / 3 = −0.17635:
  // H_c = 75.32365 mm, A_c = V_c / H_c = 1104.470 mm², D_c = 37.50007 mm.
  EXPECT_NEAR(c.volume_cm3, 83.19274, 1e-5);
  EXPECT_NEAR(m.specimen.consolidated_height_mm, 75.32365, 1e-5);
  EXPECT_NEAR(m.specimen.consolidated_diameter_mm, 37.50007, 1e-5);
  EXPECT_NEAR(c.area_mm2, 1104.470, 1e-3);
  EXPECT_NEAR(m.specimen.consolidation_volumetric_strain_pct, 3.0 / 86.19274 * 100, 1e-5);
  // 3.0 cm³ of water out of 168.1 / 1.284 g of solids.
  EXPECT_NEAR(c.water_content_pct, 26.10851, 1e-5);
  // m_v of the consolidation alone: 2.4 cm³ of the 85.5927 cm³ it started
  // from, over 45 -> 100 kPa (the end of saturation: cell 150, u 105).
  EXPECT_NEAR(c.sigma_eff_start_kpa, 45, 1e-12);
  EXPECT_NEAR(*c.mv_m2_per_MN, 2.4 / 85.59274 / 55 * 1000, 2e-4);
}

// ------------------------------------------------------------ the sheet and the exports

const std::string kSpecimen =
    "diameter_mm = 38\nheight_mm = 76\nmass_g = 168\nwater_content_pct = 28\nparticle_density_mg_m3 = 2.68\n"
    "cell_pressure_kpa = 400\nback_pressure_kpa = 300\n";

TEST(StagesSheet, ReadsTheStagesAndTheDrainage) {
  const import::Sheet s = import::read_sheet(
      "title = \"t\"\n[[test]]\nreadings = \"a.csv\"\nstages = { saturation = 2, consolidation = 3, shear = 4 }\n"
      "drainage = \"radial and both ends\"\n" + kSpecimen +
          "[[test]]\nsaturation = \"s.csv\"\nconsolidation = \"c.csv\"\nshear = \"b.csv\"\n" + kSpecimen,
      "s.toml");
  ASSERT_TRUE(s.tests[0].stages);
  EXPECT_EQ(s.tests[0].stages->saturation, 2);
  EXPECT_EQ(s.tests[0].stages->consolidation, std::vector<int>{3});
  EXPECT_EQ(s.tests[0].stages->shear, 4);
  EXPECT_EQ(s.tests[0].boundary, import::Boundary::radial_both_ends);
  EXPECT_EQ(s.tests[0].drainage, import::Drainage::automatic);
  EXPECT_FALSE(s.tests[1].stages);
  EXPECT_EQ(s.tests[1].saturation, "s.csv");
  EXPECT_EQ(s.tests[1].consolidation, std::vector<std::string>{"c.csv"});
  EXPECT_EQ(s.tests[1].readings, "b.csv");
}

TEST(StagesSheet, AConsolidationInSeveralStagesInBothForms) {
  const import::Sheet s = import::read_sheet(
      "title = \"t\"\n[[test]]\nreadings = \"a.csv\"\nstages = { saturation = 2, consolidation = [3, 4], shear = 5 }\n" +
          kSpecimen + "[[test]]\nsaturation = \"s.csv\"\nconsolidation = [\"c1.csv\", \"c2.csv\"]\nshear = \"b.csv\"\n" +
          kSpecimen,
      "s.toml");
  EXPECT_EQ(s.tests[0].stages->consolidation, (std::vector<int>{3, 4}));
  EXPECT_EQ(s.tests[1].consolidation, (std::vector<std::string>{"c1.csv", "c2.csv"}));
}

struct SheetSlip {
  std::string keys, message;
};

class StagesSheetSlip : public testing::TestWithParam<SheetSlip> {};

TEST_P(StagesSheetSlip, NamesTheSheetAndLine) {
  try {
    import::read_sheet("title = \"t\"\n[[test]]\nreadings = \"a.csv\"\n" + GetParam().keys + kSpecimen, "s.toml");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& x) {
    EXPECT_EQ(x.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagesSheetSlip,
    testing::Values(
        SheetSlip{"stages = { saturation = 2 }\n", "s.toml:4:10: error: [[test]] 1: stages.shear is required: the stage number "
                                                   "of the shearing"},
        SheetSlip{"stages = { shear = 2, consolidation = 2 }\n", "s.toml:4:10: error: [[test]] 1: stages: two stages have the "
                                                                 "number 2"},
        SheetSlip{"stages = { shear = 2.5 }\n", "s.toml:4:20: error: [[test]] 1: stages.shear must be a whole number, not a "
                                                "number with decimals"},
        SheetSlip{"stages = { consolidation = [3, 4], shear = 4 }\n", "s.toml:4:10: error: [[test]] 1: stages: two stages have "
                                                                      "the number 4"},
        SheetSlip{"stages = { consolidation = [], shear = 4 }\n", "s.toml:4:28: error: [[test]] 1: stages.consolidation is "
                                                                 "empty: name the consolidation's stage numbers, [3, 4]"},
        SheetSlip{"stages = { consolidation = [3, 3.5], shear = 4 }\n", "s.toml:4:32: error: [[test]] 1: "
                                                                        "stages.consolidation[2] must be a whole "
                                                                        "number, not a number with decimals"},
        SheetSlip{"consolidation = []\n", "s.toml:4:17: error: [[test]] 1: consolidation is empty: name the logger's export "
                                          "of each stage, [\"c1.csv\", \"c2.csv\"]"},
        SheetSlip{"consolidation = [\"c1.csv\"\n", "s.toml:4: error: not a test sheet: consolidation: a list in brackets "
                                               "ends with ] on its line"},
        SheetSlip{"stages = { consolidation = [[3]], shear = 4 }\n", "s.toml:4: error: not a test sheet: stages: a list "
                                                                    "holds strings or numbers"},
        SheetSlip{"consolidation = [\"c1.csv\", \"\"]\n", "s.toml:4:17: error: [[test]] 1: consolidation is empty: name the "
                                                         "logger's export of this stage"},
        SheetSlip{"stages = { swelling = 2 }\n", "s.toml:4:23: error: [[test]] 1: stages.swelling: a stage is saturation, "
                                                 "consolidation or shear"},
        SheetSlip{"stages = 4\n", "s.toml:4:10: error: [[test]] 1: stages must be a table of stage numbers, stages = { "
                                  "saturation = 2, consolidation = 3, shear = 4 }, not a number"},
        SheetSlip{"stages = { shear = 4\n", "s.toml:4: error: not a test sheet: stages: a table in braces ends with } on "
                                            "its line"},
        SheetSlip{"stages = { shear = 4 }\nsaturation = \"s.csv\"\n",
                  "s.toml:4:10: error: [[test]] 1: stages names the stages of the one export readings; the stages' own exports "
                  "(saturation, consolidation) go without it"},
        SheetSlip{"consolidation = \"c.csv\"\nconsolidation_volume_change_cm3 = -2\n",
                  "s.toml:5:35: error: [[test]] 1: consolidation_volume_change_cm3 and the consolidation stage's export: the "
                  "export measures the consolidation, give one of them"},
        SheetSlip{"stages = { consolidation = 3, shear = 4 }\nconsolidation_height_change_mm = -0.4\n",
                  "s.toml:5:34: error: [[test]] 1: consolidation_height_change_mm and the consolidation stage's export: the "
                  "export measures the consolidation, give one of them"},
        SheetSlip{"drainage = \"top\"\n",
                  "s.toml:4:12: error: [[test]] 1: drainage is \"top\": write \"undrained\" or \"drained\" for the shearing, or "
                  "where the water drains: \"one end\", \"both ends\", \"radial\", \"radial and one end\" or \"radial "
                  "and both ends\""}));

struct ExportSlip {
  unsigned needs;
  bool stage_column;
  std::string text, message;
};

class StagesExportSlip : public testing::TestWithParam<ExportSlip> {};

TEST_P(StagesExportSlip, NamesTheFileLineAndColumn) {
  const ExportSlip& c = GetParam();
  try {
    import::ExportOptions o{nullptr, 400.0, 300.0};
    o.needs = c.needs;
    o.stage_column = c.stage_column;
    const import::LoggerExport e = import::read_export(c.text, "t.csv", o);
    import::stage_of(e, 3, "consolidation", "t.csv");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& x) {
    EXPECT_EQ(x.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagesExportSlip,
    testing::Values(
        ExportSlip{import::kNeedSaturation, false, "# sat\ntime_min,cell_pressure_kpa\n0,100\n",
                   "t.csv:2: error: no column for the pore pressure, which the B checks of saturation read "
                   "(pore_pressure_kpa or \"Pore pressure [kPa|MPa]\")"},
        ExportSlip{import::kNeedConsolidation, false, "time_min,cell_pressure_kpa\n0,100\n",
                   "t.csv:1: error: no column for the volume change of consolidation (volume_change_cm3 or \"Volume change "
                   "[cm3|ml|mm3]\", or the back-pressure controller's back_volume_cm3 or \"Back volume "
                   "[cm3|ml|mm3]\")"},
        ExportSlip{import::kNeedConsolidation, false, "time_min,volume_change_cm3,back_volume_ml\n0,1,2\n",
                   "t.csv:1:28: error: column 3 \"back_volume_ml\": a second column for the volume change (the first is "
                   "column 2)"},
        ExportSlip{import::kNeedConsolidation, true, "time_min,volume_change_cm3\n0,1\n",
                   "t.csv:1: error: no column for the stage number, which the sheet's stages = {...} reads (stage or "
                   "\"Stage\")"},
        ExportSlip{import::kNeedConsolidation, true, "time_min,Stage,volume_change_cm3\n0,2,1\n1,2.5,1\n",
                   "t.csv:3:3: error: column 2 (Stage): \"2.5\" is not a stage number (a whole number from 0)"},
        ExportSlip{import::kNeedConsolidation, true, "time_min,Stage,volume_change_cm3\n0,2,1\n1,4,1\n",
                   "t.csv:1: error: column 2 (Stage): no reading of stage 3, the consolidation the sheet's stages name"},
        ExportSlip{import::kNeedConsolidation | import::kNeedShear, true, "time_min,Stage,volume_change_cm3\n0,3,1\n",
                   "t.csv:1: error: no column for the axial displacement (axial_displacement_mm or \"Axial displacement "
                   "[mm]\")"}));

// The stages a sheet names follow each other as the test ran them: a stray
// row of a later stage, or stages named in the wrong order, are refused.
TEST(StagesExport, NamedStagesFollowEachOtherInTime) {
  const import::StageNumbers named{2, 4, {3}};  // saturation 2, shear 4, consolidation 3
  const struct {
    const char* stages;  // of the readings, in time
    const char* message;
  } cases[] = {
      {"1 2 2 3 3 4 4", nullptr},
      {"2 2 4 2 3 4", "t.csv:5: error: column 2 (Stage): a reading of stage 2 (the saturation) after one of stage 4 "
                      "(the shearing, line 4): the stages the sheet names must follow each other in time, saturation, "
                      "consolidation, shearing"},
      {"4 4 3 3 2", "t.csv:4: error: column 2 (Stage): a reading of stage 3 (the consolidation) after one of stage 4 "
                    "(the shearing, line 2): the stages the sheet names must follow each other in time, saturation, "
                    "consolidation, shearing"},
      {"2 3 9 2 3 4", "t.csv:5: error: column 2 (Stage): a reading of stage 2 (the saturation) after one of stage 3 "
                      "(the consolidation, line 3): the stages the sheet names must follow each other in time, "
                      "saturation, consolidation, shearing"},
  };
  for (const auto& c : cases) {
    std::string text = "time_min,Stage,axial_displacement_mm,axial_load_kn,volume_change_cm3,pore_pressure_kpa\n";
    std::istringstream in(c.stages);
    int t = 0;
    for (std::string stage; in >> stage; ++t) text += std::to_string(t) + "," + stage + ",0,0,0,300\n";
    import::ExportOptions o{nullptr, 400.0, 300.0};
    o.needs |= import::kNeedConsolidation | import::kNeedSaturation;
    o.stage_column = true;
    o.stage_order = &named;
    try {
      import::read_export(text, "t.csv", o);
      EXPECT_EQ(c.message, nullptr) << c.stages << ": accepted";
    } catch (const InputError& x) {
      EXPECT_STREQ(x.what(), c.message ? c.message : "(accepted)") << c.stages;
    }
  }
}

TEST(StagesExport, TheBackVolumeIsTheVolumeChangeReadTheOtherWayRound) {
  import::ExportOptions o{nullptr, 400.0, 300.0};
  o.needs = import::kNeedConsolidation;
  const import::LoggerExport e =
      import::read_export("Time [min];Back volume [ml];Stage\n0;50,0;3\n1;51,5;3\n", "t.csv", o);
  ASSERT_TRUE(e.volume_cm3);
  EXPECT_EQ((*e.volume_cm3)[1] - (*e.volume_cm3)[0], -1.5);
  EXPECT_FALSE(e.displacement_recorded);
  EXPECT_EQ(e.stage, (std::vector<int>{3, 3}));
}

// An export of a whole test read as if it held the shearing alone: refused
// with the stages it holds and the sheet's line, the numbers guessed from
// the readings. (A stage column with one stage number is an export of that
// stage and is read whole: TheBackVolumeIsTheVolumeChangeReadTheOtherWayRound.)
struct Unnamed {
  std::string text, message;
};

class StagesExportUnnamed : public testing::TestWithParam<Unnamed> {};

TEST_P(StagesExportUnnamed, IsRefusedWithTheLineThatNamesTheStages) {
  try {
    import::read_export(GetParam().text, "w.csv", {nullptr, 400.0, 300.0});
    ADD_FAILURE() << "accepted";
  } catch (const InputError& x) {
    EXPECT_EQ(x.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagesExportUnnamed,
    testing::Values(
        // Set-up, saturation (the back pressure raised, the pore pressure
        // recorded), consolidation in two stages, shearing.
        Unnamed{e2e::slurp(e2e::source_path("tests/fixtures/whole-test-no-stages.csv")),
                "w.csv:2: error: column 2 (stage): the export holds stages 1 (1 reading), 2 (4 readings), 3 (3 readings), 4 "
                "(3 readings) and 5 (4 readings), and the sheet's [[test]] names none of them: read whole, every "
                "stage would be evaluated as shearing. Add to the [[test]] the line stages = { saturation = 2, "
                "consolidation = [3, 4], shear = 5 } (the numbers guessed from the readings: check them against the "
                "logger's record)"},
        // No pore pressure: no saturation guessed; the stage whose volume
        // changes before the loaded one is the consolidation.
        Unnamed{"time_min,Stage,axial_displacement_mm,axial_load_kn,volume_change_cm3\n0,7,0,0,0\n1,7,0,0,-0.5\n"
                "2,9,0,0,-0.5\n3,9,0.5,0.1,-0.6\n",
                "w.csv:1: error: column 2 (Stage): the export holds stages 7 (2 readings) and 9 (2 readings), and the "
                "sheet's [[test]] names none of them: read whole, every stage would be evaluated as shearing. Add to "
                "the [[test]] the line stages = { consolidation = 7, shear = 9 } (the numbers guessed from the "
                "readings: check them against the logger's record)"}));

TEST(StagesCommand, AnExportOfAWholeTestWithoutStagesIsRefusedByEvaluateAndImport) {
  e2e::Scratch s("stages-unnamed");
  const std::string fixture = e2e::source_path("tests/fixtures/whole-test-no-stages.csv");
  e2e::spit(s / "s.toml", "title = \"t\"\n[[test]]\nreadings = \"" + fixture + "\"\n" + kSpecimen);
  const std::string why = fixture + ":2: error: column 2 (stage): the export holds stages 1 (1 reading), 2 (4 readings), ";
  const e2e::Outcome ev = s.run("", "evaluate s.toml --json e.json");
  EXPECT_EQ(ev.status, 1);
  EXPECT_EQ(ev.err.rfind(why, 0), 0u) << ev.err;
  EXPECT_NE(ev.err.find("stages = { saturation = 2, consolidation = [3, 4], shear = 5 }"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(s / "e.json"));
  const e2e::Outcome imp = s.run("", "import s.toml -o t.dat");
  EXPECT_EQ(imp.status, 1);
  EXPECT_EQ(imp.err.rfind(why, 0), 0u) << imp.err;
  EXPECT_FALSE(std::filesystem::exists(s / "t.dat"));
}

// ------------------------------------------------------------ the bundled series

TEST(StagesCommand, TheBundledSeriesInEveryOutput) {
  e2e::Scratch s("stages-series");
  const std::string sheet = e2e::source_path("examples/logger/series.toml");
  const std::string info = e2e::source_path("examples/info.toml");
  const e2e::Outcome o = s.run("", "evaluate '" + sheet + "' --json e.json --csv csv --html e.html --plots plots "
                                   "--ags e.ags --info '" + info + "'");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto j = nlohmann::json::parse(e2e::slurp(s / "e.json"));
  const auto& tests = j["interpretation"]["tests"];
  ASSERT_EQ(tests.size(), 3u);
  // As scripts/make-logger-stages made them: B, c_v and the volume change.
  const double B[] = {0.97, 0.98, 0.94}, cv[] = {30, 25, 20}, dv[] = {-2.1, -3.6, -5.8};
  for (std::size_t t = 0; t < 3; ++t) {
    const auto& sat = tests[t]["saturation"];
    ASSERT_EQ(sat["steps"].size(), 3u) << t;
    EXPECT_NEAR(sat["B_final"].get<double>(), B[t], 1e-6) << t;
    // CU-1's export records the back volume through the saturation, which
    // held it; CU-2's and CU-3's saturation exports have no volume channel.
    if (t == 0) {
      EXPECT_EQ(sat["volume_change_cm3"], 0.0);
    } else {
      EXPECT_TRUE(sat["volume_change_cm3"].is_null()) << t;
    }
    ASSERT_FALSE(tests[t].contains("consolidation_stages")) << t;
    const auto& con = tests[t]["consolidation"];
    EXPECT_NEAR(con["cv_m2_per_year"].get<double>(), cv[t], 0.01 * cv[t]) << t;
    EXPECT_NEAR(con["volume_change_cm3"].get<double>(), dv[t], 1e-3) << t;
    EXPECT_GT(con["rate_from_t100_pct_h"].get<double>(), 0) << t;
  }
  // CU-2's consolidation export measured 0.42 mm of shortening: the shearing
  // starts from the height it left.
  EXPECT_NEAR(tests[1]["consolidation"]["end"]["height_mm"].get<double>(), 76 - 0.42, 1e-3);

  const std::string html = e2e::slurp(s / "e.html");
  EXPECT_NE(html.find("<h3>Saturation</h3>"), std::string::npos);
  EXPECT_NE(html.find("t100 = "), std::string::npos);
  // CU-3's final B 0.94 is flagged in its section (not again under its
  // saturation), the others not.
  EXPECT_NE(html.find("Flagged:</strong> B 0.94 at the end of saturation, below 0.95."), std::string::npos);
  EXPECT_EQ(html.find("below 0.95: the specimen may not"), std::string::npos);
  EXPECT_EQ(html.find("B 0.97 at the end of saturation"), std::string::npos);
  // The summary of the tests gives each final B beside the strength: the
  // last cell of each test's row.
  const std::size_t from = html.find("<table class=\"summary\">");
  ASSERT_NE(from, std::string::npos);
  const std::string summary = html.substr(from, html.find("</table>", from) - from);
  EXPECT_NE(summary.find("<th>A<sub>f</sub></th><th>B</th><th class=\"t\">Notes</th></tr>"), std::string::npos);
  for (const char* b : {"<td>0.97</td><td class=\"t flag\"></td></tr>", "<td>0.98</td><td class=\"t flag\"></td></tr>",
                        "<td>0.94</td><td class=\"t flag\">B 0.94 at the end of saturation, below 0.95</td></tr>"}) {
    EXPECT_NE(summary.find(b), std::string::npos) << b;
  }
  // And beside the adopted result that includes it.
  EXPECT_NE(html.find("includes test 3: B 0.94 at the end of saturation, below 0.95."), std::string::npos);
  // The stages' tables of the series as read once by hand against the
  // physics the exports were made from (VELMOR3_UPDATE_EXPECTED=1 rewrites
  // them; git diff shows how).
  for (const char* table : {"stages-01.csv", "stages-02.csv", "stages-03.csv"}) {
    const std::string made = e2e::slurp(s / "csv" / table);
    const std::string expected = e2e::source_path(std::string("tests/expected/stages/") + table);
    if (std::getenv("VELMOR3_UPDATE_EXPECTED") != nullptr) e2e::spit(expected, made);
    EXPECT_TRUE(made == e2e::slurp(expected)) << "differs from " << expected;
  }
  EXPECT_TRUE(std::filesystem::exists(s / "csv" / "consolidation-03.csv"));
  EXPECT_NE(e2e::slurp(s / "plots" / "test-02-consolidation.svg").find("t100 = 23.9 min"), std::string::npos);

  static const auto dict = ags::check::dictionary(
      ags::check::parse(e2e::slurp(e2e::source_path("tests/fixtures/ags4-dictionary-rows.ags"))));
  const std::string ags = e2e::slurp(s / "e.ags");
  const auto file = ags::check::parse(ags);
  EXPECT_EQ(ags::check::breaches(file, dict), std::vector<std::string>{});
  const auto* tret = file.table("TRET");
  ASSERT_NE(tret, nullptr);
  ASSERT_EQ(tret->rows.size(), 3u);
  EXPECT_EQ(tret->cell(tret->rows[0], "TRET_BVAL"), "0.97");
  EXPECT_EQ(tret->cell(tret->rows[2], "TRET_BVAL"), "0.94");
  EXPECT_EQ(tret->cell(tret->rows[0], "TRET_BACK"), "300");
  EXPECT_EQ(tret->cell(tret->rows[2], "TRET_DRN"), "One end");
  EXPECT_NE(tret->cell(tret->rows[0], "TRET_CONS").find("cv 30.00 m2/year"), std::string::npos);

  // import takes the measured consolidation into its data file
  // (import_consolidation_test.cpp compares the two ways in).
  EXPECT_EQ(s.run("", "import '" + sheet + "' -o cu.dat").status, 0);
}

TEST(StagesCommand, OneExportWithAStageColumnGivesTheSameAsOneExportPerStage) {
  e2e::Scratch s("stages-split");
  const std::string whole = e2e::slurp(e2e::source_path("examples/logger/cu-1-test.csv"));
  // The rows of each stage with the header, into an export of their own.
  std::map<std::string, std::string> by_stage;
  std::string header;
  std::size_t at = 0;
  while (at < whole.size()) {
    const std::size_t end = whole.find('\n', at);
    const std::string line = whole.substr(at, end - at + 1);
    at = end + 1;
    if (line[0] == '#') continue;
    if (header.empty()) {
      header = line;
      continue;
    }
    const std::string stage = line.substr(line.find(',') + 1, 1);
    by_stage[stage] += line;
  }
  std::filesystem::create_directories(s / "one");
  std::filesystem::create_directories(s / "per");
  e2e::spit(s / "one" / "cu-1-test.csv", whole);
  for (const char* st : {"2", "3", "4"}) e2e::spit(s / "per" / ("stage-" + std::string(st) + ".csv"), header + by_stage[st]);
  const std::string specimen =
      "drainage = \"both ends\"\ntitle = \"CU-1\"\ndiameter_mm = 38.0\nheight_mm = 76.0\nmass_g = 168.1\n"
      "water_content_pct = 28.4\nparticle_density_mg_m3 = 2.68\ncell_pressure_kpa = 400\nback_pressure_kpa = 300\n";
  e2e::spit(s / "one" / "s.toml", "title = \"t\"\n[[test]]\nreadings = \"cu-1-test.csv\"\n"
                                  "stages = { saturation = 2, consolidation = 3, shear = 4 }\n" + specimen);
  e2e::spit(s / "per" / "s.toml", "title = \"t\"\n[[test]]\nsaturation = \"stage-2.csv\"\n"
                                  "consolidation = \"stage-3.csv\"\nshear = \"stage-4.csv\"\n" + specimen);
  for (const char* way : {"one", "per"}) {
    const e2e::Outcome o = s.run("", std::string("evaluate ") + way + "/s.toml --json " + way + ".json");
    ASSERT_EQ(o.status, 0) << o.err;
  }
  auto a = nlohmann::json::parse(e2e::slurp(s / "one.json"));
  auto b = nlohmann::json::parse(e2e::slurp(s / "per.json"));
  const auto& ta = a["interpretation"]["tests"][0];
  ASSERT_TRUE(ta.contains("saturation") && ta.contains("consolidation"));
  // Only the export lines of the B checks differ: the split files are shorter.
  for (auto* doc : {&a, &b}) {
    for (auto& step : (*doc)["interpretation"]["tests"][0]["saturation"]["steps"]) step.erase("line");
    doc->erase("data_file");
  }
  EXPECT_EQ(a, b);

  // The consolidation in two stages: stage 3 after its tenth reading
  // relabelled stage 5, in the one export and as two exports of their own.
  // Each stage counts its volume change from its own first reading, so the
  // second starts with a copy of the first's last reading, as a logger that
  // reads at the change of stage does.
  std::string first, second, two = whole;
  std::size_t n = 0;
  for (std::size_t from = 0; from < by_stage["3"].size();) {
    const std::size_t end = by_stage["3"].find('\n', from) + 1;
    const std::string line = by_stage["3"].substr(from, end - from);
    from = end;
    const std::string relabelled = std::string(line).replace(line.find(",3,"), 3, ",5,");
    if (++n < 10) {
      first += line;
    } else if (n == 10) {
      first += line;
      second += relabelled;
      two.insert(two.find(line) + line.size(), relabelled);
    } else {
      two.replace(two.find(line), line.size(), relabelled);
      second += relabelled;
    }
  }
  e2e::spit(s / "one" / "two.csv", two);
  e2e::spit(s / "one" / "two.toml", "title = \"t\"\n[[test]]\nreadings = \"two.csv\"\n"
                                    "stages = { saturation = 2, consolidation = [3, 5], shear = 4 }\n" + specimen);
  e2e::spit(s / "per" / "c1.csv", header + first);
  e2e::spit(s / "per" / "c2.csv", header + second);
  e2e::spit(s / "per" / "two.toml", "title = \"t\"\n[[test]]\nsaturation = \"stage-2.csv\"\n"
                                    "consolidation = [\"c1.csv\", \"c2.csv\"]\nshear = \"stage-4.csv\"\n" + specimen);
  ASSERT_EQ(s.run("", "evaluate one/two.toml --json one2.json --csv csv --html two.html --plots plots").status, 0);
  const e2e::Outcome per2 = s.run("", "evaluate per/two.toml --json per2.json");
  ASSERT_EQ(per2.status, 0) << per2.err;
  auto a2 = nlohmann::json::parse(e2e::slurp(s / "one2.json"));
  auto b2 = nlohmann::json::parse(e2e::slurp(s / "per2.json"));
  for (auto* doc : {&a2, &b2}) {
    for (auto& step : (*doc)["interpretation"]["tests"][0]["saturation"]["steps"]) step.erase("line");
    doc->erase("data_file");
  }
  EXPECT_EQ(a2, b2);
  const auto& t2 = a2["interpretation"]["tests"][0];
  const auto& cs = t2["consolidation_stages"];
  EXPECT_EQ(t2["consolidation"], cs[1]);
  ASSERT_EQ(cs.size(), 2u);
  const auto& c1 = cs[0];
  const auto& c2 = cs[1];
  // The stages' volume changes add up to the one stage's, the second's
  // increment of effective stress starts where the first's ended, and the
  // specimen the shearing starts from is that of the one stage.
  const auto& c = ta["consolidation"];
  EXPECT_NEAR(c1["volume_change_cm3"].get<double>() + c2["volume_change_cm3"].get<double>(),
              c["volume_change_cm3"].get<double>(), 1e-5);
  EXPECT_EQ(c2["sigma_eff_start_kpa"], c1["sigma_eff_end_kpa"]);
  EXPECT_EQ(c1["sigma_eff_start_kpa"], c["sigma_eff_start_kpa"]);
  for (const char* k : {"height_mm", "volume_cm3", "void_ratio", "water_content_pct"}) {
    EXPECT_NEAR(c2["end"][k].get<double>(), c["end"][k].get<double>(), 1e-4) << k;
  }
  EXPECT_LT(c1["end"]["volume_cm3"].get<double>(), 86.19);
  EXPECT_GT(c1["end"]["volume_cm3"].get<double>(), c2["end"]["volume_cm3"].get<double>());
  // The rate from t100 is the last stage's alone.
  EXPECT_TRUE(c1["rate_from_t100_pct_h"].is_null());
  EXPECT_NEAR(t2["failure"].begin().value()["q_kpa"].get<double>(), ta["failure"].begin().value()["q_kpa"].get<double>(),
              1e-3);
  const std::string page = e2e::slurp(s / "two.html");
  EXPECT_NE(page.find("<h3>Consolidation, stage 2 of 2</h3>"), std::string::npos);
  for (const char* f : {"csv/consolidation-01-1.csv", "csv/consolidation-01-2.csv", "plots/test-01-consolidation-2.svg"}) {
    EXPECT_TRUE(std::filesystem::exists(s / f)) << f;
  }
  EXPECT_NE(e2e::slurp(s / "csv/stages-01.csv").find("consolidation 2,volume change,"), std::string::npos);

  // import takes the shearing of an export of the whole test.
  e2e::spit(s / "one" / "i.toml", "title = \"t\"\n[[test]]\nreadings = \"cu-1-test.csv\"\n"
                                  "stages = { saturation = 2, shear = 4 }\n" + specimen);
  const e2e::Outcome imp = s.run("", "import one/i.toml -o i.dat");
  ASSERT_EQ(imp.status, 0) << imp.err;
  const auto shear_rows = std::count(by_stage["4"].begin(), by_stage["4"].end(), '\n');
  EXPECT_EQ(imp.out, "velmor3 import: i.dat written: 1 test, " + std::to_string(shear_rows) + " readings\n");
}

}  // namespace
}  // namespace velmor
