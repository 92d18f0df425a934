// The results model's failure criteria and strength-parameter fits, on
// synthetic curves and on a published worked example.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/criteria.hpp"
#include "model/fits.hpp"
#include "model/evaluation.hpp"
#include "evaluation/datafile/to_model.hpp"
#include "text/out.hpp"
#include "writers/json.hpp"

#include <nlohmann/json.hpp>

namespace velmor::results {
namespace {

struct Reading {
  double axial, sigma3_eff, q, u;
};

// Sheared at 1 %/h from the first reading.
TestModel curve(std::initializer_list<Reading> rs, int failure_reading, bool pore_pressures = true) {
  TestModel m;
  m.failure_reading = failure_reading;
  m.pore_water = pore_pressures ? PoreWater::measured : PoreWater::none;
  for (const Reading& r : rs) {
    push_reading(m.series, r.axial, r.axial / 10, r.sigma3_eff, r.q, r.u);
    m.series.time_min.push_back(r.axial * 60);
  }
  return m;
}

// Largest q at 3 %, largest σ1′/σ3′ later, at 4 % (285/85 < 270/80).
const TestModel kPeak = curve({{0, 100, 0, 0}, {1, 95, 100, 5}, {2, 90, 180, 10}, {3, 85, 200, 15},
                               {4, 80, 190, 20}, {5, 78, 180, 22}, {6, 76, 175, 24}},
                              4);
// Still rising at the last reading, 6 %.
const TestModel kRising = curve({{0, 100, 0, 0}, {2, 98, 50, 2}, {4, 96, 80, 4}, {6, 94, 100, 6}}, 4);
// σ3′ falls to 0 at the largest q; pore pressure not measured on the last.
const TestModel kToZero = curve({{0, 50, 0, 0}, {1, 30, 40, 20}, {2, 10, 60, 40}, {3, 0, 70, 50}}, 4);
// No reading with σ3′ above 0.
const TestModel kNoEffective = curve({{0, 0, 0, 100}, {1, -5, 30, 105}}, 2);
// Without pore pressures: an unconsolidated undrained test in total stresses.
const TestModel kTotal = curve({{0, 200, 0, 0}, {2, 200, 150, 0}, {4, 200, 120, 0}}, 2, false);

const TestModel kEmpty;

struct Case {
  const char* name;
  const TestModel* test;
  const char* criterion;
  int reading;  // 0: interpolated, -1: no point
  double q, sigma3_eff;
  std::vector<std::string> flags;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " at " << c.criterion; }

class Criteria : public ::testing::TestWithParam<Case> {};

TEST_P(Criteria, PickTheFailurePoint) {
  const Case& c = GetParam();
  const FailurePoint p = failure_point(*c.test, *parse_criterion(c.criterion));
  EXPECT_EQ(p.flags, c.flags);
  if (c.reading < 0) {
    EXPECT_FALSE(p.defined);
    return;
  }
  ASSERT_TRUE(p.defined);
  EXPECT_EQ(p.reading, c.reading);
  EXPECT_DOUBLE_EQ(p.q_kpa, c.q);
  EXPECT_DOUBLE_EQ(p.sigma3_eff_kpa, c.sigma3_eff);
  EXPECT_DOUBLE_EQ(p.sigma1_eff_kpa, c.sigma3_eff + c.q);
  EXPECT_DOUBLE_EQ(p.t_kpa, c.q / 2);
  EXPECT_DOUBLE_EQ(p.s_eff_kpa, c.sigma3_eff + c.q / 2);
  EXPECT_DOUBLE_EQ(p.p_eff_kpa, c.sigma3_eff + c.q / 3);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, Criteria,
    ::testing::Values(
        Case{"peak_deviator", &kPeak, "deviator", 4, 200, 85, {}},
        Case{"peak_ratio", &kPeak, "ratio", 5, 190, 80, {}},
        Case{"peak_strain_on_reading", &kPeak, "strain=5", 6, 180, 78, {}},
        Case{"peak_strain_between", &kPeak, "strain=2.5", 0, 190, 87.5, {}},
        Case{"peak_strain_before_first", &kPeak, "strain=0", 1, 0, 100, {kFailureAtStartOfShear}},
        Case{"rising_deviator", &kRising, "deviator", 4, 100, 94, {kPeakAtLastReading}},
        Case{"rising_ratio", &kRising, "ratio", 4, 100, 94, {kPeakAtLastReading}},
        Case{"rising_strain_between", &kRising, "strain=5", 0, 90, 95, {}},
        Case{"ends_before_strain", &kRising, "strain=15", 4, 100, 94, {kEndedBeforeStrain}},
        Case{"to_zero_deviator", &kToZero, "deviator", 4, 70, 0, {kPeakAtLastReading, kSigma3NotPositive}},
        Case{"to_zero_ratio_skips_zero", &kToZero, "ratio", 3, 60, 10, {}},
        Case{"no_effective_ratio", &kNoEffective, "ratio", -1, 0, 0, {kNoPositiveSigma3}},
        Case{"total_stress_deviator", &kTotal, "deviator", 2, 150, 200, {kNoPorePressure}},
        Case{"no_readings", &kEmpty, "strain=1", -1, 0, 0, {kNoReadings}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Criteria, PorePressureChangeAndUndrainedStrength) {
  const FailurePoint p = failure_point(kPeak, *parse_criterion("deviator"));
  EXPECT_DOUBLE_EQ(p.du_kpa, 15);
  EXPECT_DOUBLE_EQ(p.A_f, 15.0 / 200);
  EXPECT_DOUBLE_EQ(p.ratio, 285.0 / 85);
  EXPECT_FALSE(p.cu_kpa.has_value());
  EXPECT_DOUBLE_EQ(failure_point(kTotal, *parse_criterion("deviator")).cu_kpa.value(), 75);
  // Interpolated at 2.5 %: u halfway between 10 and 15.
  EXPECT_DOUBLE_EQ(failure_point(kPeak, *parse_criterion("strain=2.5")).du_kpa, 12.5);
  // σ3′ = 0: no ratio (the outputs write null or an empty cell).
  const FailurePoint z = failure_point(kToZero, *parse_criterion("deviator"));
  EXPECT_FALSE(std::isfinite(z.ratio));
}

TEST(Criteria, PeakIsTheFirstReadingOfTheLargestDeviator) {
  const double nan = std::nan("");
  const struct {
    std::vector<double> q;
    int reading;
  } cases[] = {
      {{0, 80, 160, 160, 120}, 3},  // a plateau: its first reading
      {{nan, 10, 5}, 2},            // a reading without q is passed over
      {{nan}, 0},
      {{}, 0},
      {{-5, -3, -4}, 2},
  };
  for (const auto& c : cases) {
    Series s;
    for (double q : c.q) push_reading(s, 0, 0, 100, q, 0);
    EXPECT_EQ(peak_deviator_reading(s), c.reading) << ::testing::PrintToString(c.q);
  }
}

TEST(Criteria, NamesThatAreCriteria) {
  for (const char* good : {"deviator", "ratio", "strain=15", "strain=0.5", "strain=0"}) {
    EXPECT_TRUE(parse_criterion(good).has_value()) << good;
  }
  for (const char* bad : {"", "Ratio", "peak", "strain=", "strain=-1", "strain=abc", "strain=1x", "strain=inf",
                          "strain=nan", "strain 5"}) {
    EXPECT_FALSE(parse_criterion(bad).has_value()) << bad;
  }
  EXPECT_DOUBLE_EQ(parse_criterion("strain=12.5")->strain_pct, 12.5);
}

// A reduced test of two readings: s′ (EFFKPA), t (DEVKPA) and u (PPKPA) as
// the report's kPa table holds them.
struct Reduced {
  TestState S;
  ReadingTable R;
};
Reduced reduced(int ntest, double pp, double knewds, double kspec = 0) {
  Reduced r;
  r.S.NTEST = ntest;
  r.S.IFAIL = 2;
  r.S.S3IKGC = 2.0f;
  r.S.KNEWDS = knewds;
  r.S.KSPEC = kspec;
  r.R.clear(2);
  for (int I = 1; I <= 2; ++I) {
    r.R.AXSTRN(I) = 2.5 * I;
    r.R.VOLSTN(I) = 0.5 * I;
    r.R.EFFKPA(I) = 150.0 * I;
    r.R.DEVKPA(I) = 50.0 * I;
    r.R.PP(I) = pp;
    r.R.PPKPA(I) = pp * 98.07;
  }
  return r;
}

TEST(Model, StressesFromTheReportsKpaColumnsAndDataSets) {
  // KNEWDS above 0 after test 2 opens data set 2; the special apparatus
  // (KSPEC above 8) never reads another header.
  Results run;
  for (const Reduced& r : {reduced(1, 0.5, 0), reduced(2, 0.5, 1), reduced(3, 0, 0, 9), reduced(4, 0, 1, 9),
                           reduced(5, 0, 0, 9)}) {
    record_test(run, {"TEST A   ", "", "  "}, r.S, r.R);
  }
  const std::vector<TestModel>& m = run.tests();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].data_set, 1);
  EXPECT_EQ(m[1].data_set, 1);
  EXPECT_EQ(m[2].data_set, 2);
  EXPECT_EQ(m[4].data_set, 2);
  EXPECT_EQ(m[0].titles[0], "TEST A");
  EXPECT_NEAR(m[0].cell_pressure_kpa, 196.14, 1e-4);
  EXPECT_EQ(m[0].failure_reading, 2);
  // s′ = 300, t = 100 at reading 2: σ3′ = 200, q = 200, σ1′ = 400, p′ = 266.67.
  const Series& s = m[0].series;
  EXPECT_DOUBLE_EQ(s.sigma3_eff_kpa[1], 200);
  EXPECT_DOUBLE_EQ(s.q_kpa[1], 200);
  EXPECT_DOUBLE_EQ(s.sigma1_eff_kpa[1], 400);
  EXPECT_DOUBLE_EQ(s.s_eff_kpa[1], 300);
  EXPECT_DOUBLE_EQ(s.t_kpa[1], 100);
  EXPECT_DOUBLE_EQ(s.p_eff_kpa[1], 800.0 / 3);
  EXPECT_DOUBLE_EQ(s.axial_strain_pct[1], 5);
  // Pore pressures: any reading with a PP other than 0.
  EXPECT_TRUE(m[0].pore_pressures());
  EXPECT_FALSE(m[2].pore_pressures());
}

constexpr double kDeg = std::numbers::pi / 180;

// Craig's Soil Mechanics, 7th edition (R.F. Craig, Spon Press 2004), Chapter 4,
// Example 4.3: consolidated-undrained tests with pore-pressure measurement on
// a saturated clay; at failure σ3 = 150, 300, 450 kPa, σ1 − σ3 = 192, 341,
// 504 kPa, u = 80, 154, 222 kPa. The book draws the Mohr circles and reads
// c′ = 16 kPa, φ′ = 29°. Least squares through the three points of the s′–t
// plane gives c′ = 15.5 kPa, φ′ = 29.8°; the same points in p′–q give the
// same line, since every point lies on a Mohr-Coulomb line in both planes.
TEST(Envelopes, PublishedWorkedExample) {
  const std::vector<Point> pts = {{150 - 80, 150 - 80 + 192}, {300 - 154, 300 - 154 + 341}, {450 - 222, 450 - 222 + 504}};
  const std::vector<Fit> f = fit_envelopes(pts);
  ASSERT_EQ(f.size(), 4u);
  for (const Fit* fit : {&f[0], &f[2]}) {
    ASSERT_TRUE(fit->phi_deg && fit->c_kpa) << fit->reason;
    EXPECT_NEAR(*fit->phi_deg, 29, 1);
    EXPECT_NEAR(*fit->c_kpa, 16, 1);
    EXPECT_EQ(fit->n, 3);
    EXPECT_GT(*fit->r2, 0.99);
    EXPECT_EQ(fit->sigma3_eff_range_kpa, std::make_pair(70.0, 228.0));
  }
  EXPECT_NEAR(*f[0].phi_deg, 29.79, 0.01);
  EXPECT_NEAR(*f[0].c_kpa, 15.48, 0.01);
  // Through the origin: no cohesion, a steeper line.
  EXPECT_EQ(*f[1].c_kpa, 0);
  EXPECT_GT(*f[1].phi_deg, *f[0].phi_deg);
  EXPECT_EQ(f[3].M.has_value(), true);
}

// R² of a line through the origin is taken about the origin, so that a flat
// set of points (undrained strengths) never gives a negative R². By hand:
// t = 40 kPa at s = 140, 240, 340 kPa; slope Σst/Σs² = 28800/192800 =
// 0.149378; Σ(t − ŷ)² = 497.93, Σt² = 4800 -> R² = 0.89626. The line with an
// intercept explains nothing of points without spread: no R².
TEST(Envelopes, RSquaredOfALineThroughTheOriginIsAboutTheOrigin) {
  std::vector<Point> flat;
  for (double s : {140.0, 240.0, 340.0}) flat.push_back({s - 40, s + 40});
  const std::vector<Fit> f = fit_envelopes(flat);
  EXPECT_NEAR(*f[1].r2, 0.89626, 1e-5);
  EXPECT_FALSE(f[0].r2.has_value());
  // Without the lines through the origin (total stresses): the two with an
  // intercept, s–t first.
  const std::vector<Fit> total = fit_envelopes(flat, false);
  ASSERT_EQ(total.size(), 2u);
  EXPECT_FALSE(total[0].through_origin || total[1].through_origin);
  EXPECT_EQ(total[1].plane, Fit::Plane::pq);
}

// c′, φ′ → points on the s′–t line t = c′ cos φ′ + s′ sin φ′ → both fits →
// the same c′ and φ′, and M = 6 sin φ′ / (3 − sin φ′) in p′–q.
TEST(Envelopes, RoundTripThroughBothPlanes) {
  for (const auto& [c, phi] : {std::pair{10.0, 30.0}, {0.0, 25.0}, {45.0, 18.5}, {5.0, 40.0}}) {
    const double a = c * std::cos(phi * kDeg), b = std::sin(phi * kDeg);
    std::vector<Point> pts;
    for (double s : {40.0, 120.0, 260.0, 500.0}) {
      const double t = a + b * s;
      pts.push_back({s - t, s + t});
    }
    const std::vector<Fit> f = fit_envelopes(pts);
    for (const Fit* fit : {&f[0], &f[2]}) {
      ASSERT_TRUE(fit->phi_deg && fit->c_kpa) << fit->reason;
      EXPECT_NEAR(*fit->phi_deg, phi, 1e-9);
      EXPECT_NEAR(*fit->c_kpa, c, 1e-9);
      EXPECT_NEAR(*fit->r2, 1, 1e-12);
    }
    EXPECT_NEAR(*f[2].M, 6 * b / (3 - b), 1e-12);
  }
}

TEST(Envelopes, NoFitWithoutTwoPointsOrAFrictionAngle) {
  const std::vector<Point> one = {{100, 300}};
  for (const Fit& f : fit_envelopes(one)) {
    EXPECT_EQ(f.n, 1);
    EXPECT_EQ(f.reason, "fewer than two points");
    EXPECT_FALSE(f.phi_deg || f.c_kpa || f.r2 || f.M);
  }
  // Both at the same s′ (and p′): the line is not fixed.
  const std::vector<Point> same = {{100, 300}, {150, 250}};
  EXPECT_EQ(fit_envelopes(same)[0].reason, "all points at the same mean stress");
  const std::vector<Point> huge = {{1e300, 1e307}, {2e300, 1.7e308}};
  EXPECT_EQ(fit_envelopes(huge)[2].reason, "stresses too large to fit");
  // t rises faster than s′: sin φ′ would be 2.5, and M = 30 in p′–q.
  const std::vector<Point> steep = {{10, 30}, {-20, 100}};
  const std::vector<Fit> f = fit_envelopes(steep);
  EXPECT_EQ(f[0].reason, "slope of magnitude 1 or more in s'-t: no friction angle");
  EXPECT_EQ(f[2].reason, "slope M outside (-1.5, 3) in p'-q: no friction angle");
  EXPECT_NEAR(*f[2].M, 30, 1e-9);
  const auto doc = nlohmann::json::parse(
      text::capture([&](std::FILE* out) { return writers::write_fits_json(out, {f[2]}); }));
  const auto& j = doc["fits"][0];
  EXPECT_TRUE(j["phi_deg"].is_null());
  EXPECT_TRUE(j["c_kpa"].is_null());
  EXPECT_EQ(j["reason"], f[2].reason);
  EXPECT_EQ(j.dump().find("NaN"), std::string::npos);
}

}  // namespace
}  // namespace velmor::results

namespace velmor::results {
namespace {

// A test whose failure is its second reading, at σ3′ and q, with the pore
// pressure risen by `du` from the start of shear.
TestModel at_failure(int number, double sigma3, double q, double du, bool pore_pressures = true, double dv = -0.5) {
  TestModel m;
  m.number = number;
  m.pore_water = pore_pressures ? PoreWater::measured : PoreWater::none;
  m.volume_measured = true;
  m.failure_reading = 2;
  push_reading(m.series, 0, 0, sigma3 + du, 0, pore_pressures ? 50 : 0);
  push_reading(m.series, 5, dv, sigma3, q, pore_pressures ? 50 + du : 0);
  return m;
}

TEST(TestKinds, OneRuleFromTheReadingsOrAsTheLaboratoryGaveThem) {
  struct KindCase {
    const char* what;
    TestModel test;
    std::optional<TestKind> typed;
    StressBasis basis;
    TestType type;
    bool declared = false;
  };
  // at_failure(n, σ3′, q, Δu, pore pressures, ε_v at failure)
  const KindCase cases[] = {
      {"no pore pressure, no volume change", at_failure(1, 100, 300, 0, false, 0), std::nullopt, StressBasis::total,
       TestType::UU},
      {"no pore pressure, volume changed", at_failure(1, 100, 300, 0, false, 1.2), std::nullopt,
       StressBasis::effective, TestType::CD},
      {"u held within 5 % of q, volume changed", at_failure(2, 100, 300, 14, true, 1.2), std::nullopt,
       StressBasis::effective, TestType::CD},
      // An overconsolidated clay sheared undrained: A_f 0.01, no volume change.
      {"u held, no volume change", at_failure(2, 100, 300, 3, true, 0), std::nullopt, StressBasis::effective,
       TestType::CU},
      {"volume changed by less than 0.1 %", at_failure(2, 100, 300, 0, true, 0.09), std::nullopt,
       StressBasis::effective, TestType::CU},
      {"u risen, volume changed", at_failure(3, 100, 300, 60, true, 1.2), std::nullopt, StressBasis::effective,
       TestType::CU},
      {"typed UU with pore pressures", at_failure(4, 100, 300, 60), TestKind{StressBasis::effective, TestType::UU},
       StressBasis::effective, TestType::UU, true},
  };
  for (const KindCase& c : cases) {
    const KindStatement k = kind_of(c.test, c.typed);
    EXPECT_EQ(k.kind.basis, c.basis) << c.what;
    EXPECT_EQ(k.kind.type, c.type) << c.what << ": " << k.reason;
    EXPECT_EQ(k.declared, c.declared) << c.what;
    EXPECT_EQ(k.reason.rfind(c.declared ? "declared" : "kind inferred from the readings: ", 0), 0u) << k.reason;
  }
  // The kind a way in settled stands unless the report sheet declares one.
  TestModel settled = at_failure(5, 100, 300, 60);
  settled.kind = KindStatement{{StressBasis::effective, TestType::CD}, true, "declared: type = \"CD\""};
  EXPECT_EQ(kind_of(settled, std::nullopt).kind.type, TestType::CD);
  EXPECT_EQ(kind_of(settled, TestKind{StressBasis::effective, TestType::CU}).kind.type, TestType::CU);
  for (const auto& [code, type] : {std::pair{"UU", TestType::UU}, {"UUM", TestType::UU}, {"UNC", TestType::UU},
                                   {"UUP", TestType::UU}, {"CU", TestType::CU}, {"CIUC", TestType::CU},
                                   {"CAUE", TestType::CU}, {"CD", TestType::CD}, {"CDM", TestType::CD},
                                   {"CIDC", TestType::CD}, {"CADE", TestType::CD}, {"CK0UC", TestType::CU},
                                   {"CK0DC", TestType::CD}}) {
    EXPECT_EQ(test_type_of_code(code), type) << code;
  }
  EXPECT_FALSE(test_type_of_code("X").has_value());
}

// The adopted s′–t line of three effective-stress tests, and each reason a
// group has none; the total-stress group's mean c_u.
// The adopted result of effective stresses, worked by hand:
//   s′–t points (100, 60) (200, 118) (300, 175): slope 0.575, intercept
//     2.667 kPa -> φ′ = asin 0.575 = 35.10°, c′ = 2.667 / cos φ′ = 3.26 kPa;
//   (100, 50) (200, 112) (300, 170): slope 0.6, intercept −9.333 kPa ->
//     c′ = −11.67 kPa; through the origin slope Σst/Σs² = 78400/140000 =
//     0.56 -> φ′ = 34.06°, R² about the origin 1 − Σ(t − 0.56 s)²/Σt² = 0.99909.
TEST(Adopted, StandsOrSaysWhy) {
  struct AdoptCase {
    const char* what;
    std::vector<TestModel> tests;
    const char* reason;  // empty: adopted
    double c, phi;
    bool through_origin = false;
    std::optional<double> negative_c = std::nullopt;
  };
  // at_failure(n, σ3′, q, Δu): s′ = σ3′ + q/2, t = q/2.
  const AdoptCase cases[] = {
      {"three tests, phi' 26.4 deg, c' 12.4 kPa",
       {at_failure(1, 100, 200, 60), at_failure(2, 200, 360, 80), at_failure(3, 300, 520, 90)}, "", 12.403, 26.388},
      {"worked: with an intercept",
       {at_failure(1, 40, 120, 60), at_failure(2, 82, 236, 80), at_failure(3, 125, 350, 90)}, "", 3.259, 35.100},
      {"worked: c' < 0, through the origin",
       {at_failure(1, 50, 100, 60), at_failure(2, 88, 224, 80), at_failure(3, 130, 340, 90)}, "", 0, 34.056, true,
       -11.667},
      {"two tests", {at_failure(1, 100, 200, 60), at_failure(2, 200, 360, 80)}, "fewer than three tests (2)", 0, 0},
      {"too steep", {at_failure(1, 0, 200, 60), at_failure(2, 20, 360, 80), at_failure(3, 40, 520, 90)},
       "friction angle phi' = 53.1 deg outside 0 to 50 deg", 0, 0},
  };
  for (const AdoptCase& c : cases) {
    const Evaluation e = evaluate(c.tests, {"deviator"});
    const Evaluation::Group& set = e.groups[0];
    ASSERT_EQ(set.basis, StressBasis::effective) << c.what;
    if (*c.reason == 0) {
      ASSERT_TRUE(set.adopted.has_value()) << c.what << ": " << set.reason;
      EXPECT_NEAR(set.adopted->phi_deg, c.phi, 0.001) << c.what;
      EXPECT_NEAR(set.adopted->c_kpa, c.c, 0.001) << c.what;
      EXPECT_EQ(set.adopted->n, 3);
      EXPECT_EQ(set.adopted->through_origin, c.through_origin) << c.what;
      EXPECT_EQ(set.adopted->negative_c_kpa.has_value(), c.negative_c.has_value()) << c.what;
      if (c.negative_c) {
        EXPECT_NEAR(*set.adopted->negative_c_kpa, *c.negative_c, 0.001);
        EXPECT_NEAR(*set.adopted->r2, 0.99909, 0.00001);
      }
    } else {
      EXPECT_FALSE(set.adopted.has_value()) << c.what;
      EXPECT_EQ(set.reason, c.reason);
    }
  }
  // Total stresses: c_u of each test, their mean, φ_u = 0; A_f not formed.
  const Evaluation uu = evaluate(std::vector<TestModel>{at_failure(1, 100, 180, 0, false, 0),
                                                         at_failure(2, 200, 220, 0, false, 0)},
                                 {"deviator"});
  ASSERT_EQ(uu.groups[0].basis, StressBasis::total);
  ASSERT_TRUE(uu.groups[0].adopted.has_value());
  EXPECT_DOUBLE_EQ(uu.groups[0].adopted->c_kpa, 100);
  EXPECT_DOUBLE_EQ(uu.groups[0].adopted->phi_deg, 0);
  EXPECT_FALSE(std::isfinite(uu.failures[0][0].A_f));
  EXPECT_DOUBLE_EQ(*uu.failures[0][1].cu_kpa, 110);
}

}  // namespace
}  // namespace velmor::results
