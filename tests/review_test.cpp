// The engineer's review: the sheet's keys per test, their match with the
// tests of a run, and what a chosen failure reading and a test left out do
// to the failure points and the adopted result.
#include <gtest/gtest.h>

#include "inputs/report_sheet.hpp"
#include "model/evaluation.hpp"
#include "model/review.hpp"

namespace velmor {
namespace {

using results::Evaluation;
using results::ReviewChoice;
using results::TestModel;

// A CU test: σ3′ falls and q rises to its peak at reading 4, then softens.
// Axial strains 0, 1, 2, 3, 4, 5 %.
TestModel sheared(int number, double sigma3, double scale) {
  TestModel m;
  m.number = number;
  m.pore_water = results::PoreWater::measured;
  // Readings are numbered from 1: the q peak of 200 is the fourth value of the table, so
  // failure_reading 4 points at it.
  m.failure_reading = 4;
  const double q[] = {0, 100, 180, 200, 190, 180};
  for (int i = 0; i < 6; ++i) {
    // σ3′ drops 3 kPa and the pore pressure rises 3 kPa per reading, so their sum stays at sigma3
    // + 50; scale multiplies the whole deviator table, giving each test its own strength.
    push_reading(m.series, i, i / 10.0, sigma3 - 3 * i, q[i] * scale, 50 + 3 * i);
  }
  return m;
}

TEST(ReviewSheet, ReadsTheChoicesOfEachTest) {
  const ags::Info info = ags::read_info(R"([test.1]
failure_reading = 3
failure_reason = "bedding error: the first peak is the seating of the cap"

[test.2]
failure_axial_strain_pct = 4.2
[test.3]
exclude = "specimen disturbed in trimming"
[test.4]
exclude = ""
)",
                                        "info.toml", ags::Use::report);
  const ags::TestInfo& t1 = info.tests.at(1);
  EXPECT_EQ(t1.failure_reading, 3);
  EXPECT_EQ(t1.failure_reason, "bedding error: the first peak is the seating of the cap");
  EXPECT_EQ(t1.line, 1);
  EXPECT_EQ(t1.failure_line, 2);
  // With no exclude key the optional stays empty, unlike test 4's empty text, which still has a
  // value.
  EXPECT_FALSE(t1.exclude.has_value());
  EXPECT_EQ(info.tests.at(2).failure_axial_strain_pct, 4.2);
  EXPECT_EQ(info.tests.at(2).failure_line, 6);
  EXPECT_EQ(info.tests.at(3).exclude, "specimen disturbed in trimming");
  EXPECT_EQ(info.tests.at(4).exclude, "");  // left out, no reason stated
}

TEST(ReviewSheet, RefusesWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A refused value is located by its column: "failure_reading = " is 18 characters, so the value
  // starts at column 19. With both failure keys, the later key is refused and the earlier key's
  // line is named. A failure_reason with neither key points at the test number in its header,
  // column 7.
  const Case cases[] = {
      {"[test.2]\nfailure_reading = 12\nfailure_axial_strain_pct = 4\n",
       "info.toml:3: error: [test.2] failure_axial_strain_pct: failure_reading is given too (line 2); give one "},
      {"[test.2]\nfailure_axial_strain_pct = 4\nfailure_reading = 12\n",
       "info.toml:3: error: [test.2] failure_reading: failure_axial_strain_pct is given too (line 2); give one "},
      {"[test.2]\nfailure_reading = 0\n", "info.toml:2:19: error: [test.2] failure_reading must be a reading num"},
      {"[test.2]\nfailure_reading = 2.5\n", "info.toml:2:19: error: [test.2] failure_reading must be a wh"},
      {"[test.2]\nfailure_axial_strain_pct = -1\n",
       "info.toml:2:28: error: [test.2] failure_axial_strain_pct must be an axial strain from "},
      {"[test.2]\n\nfailure_reason = \"stick-slip\"\n",
       "info.toml:1:7: error: [test.2] failure_reason: no failure_reading or failure_axial_strain_pct to gi"},
      {"[test.2]\nexclude = 1\n", "info.toml:2:11: error: [test.2] exclude must be a text in quotes, no"},
  };
  for (const Case& c : cases) {
    try {
      ags::read_info(c.text, "info.toml", ags::Use::report);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputError& e) {
      // Only the start of each message is compared, as long as the expected text, so the wording
      // after it can change without failing here.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << e.what();
    }
  }
}

TEST(ReviewOfTests, MatchesTheChoicesWithTheReadings) {
  const std::vector<TestModel> tests{sheared(1, 100, 1), sheared(2, 200, 1.8)};
  // The fields are test number, the test's line, failure reading, failure strain, the failure
  // key's line, failure reason, excluded, excluded reason and file name.
  ReviewChoice reading{1, 1, 3, std::nullopt, 2, "bedding", false, "", "info.toml"};
  // 2.4 % lies nearest the reading at 2 % (reading 3); 2.5 % is as near to
  // 2 % as to 3 %: the first of the two.
  ReviewChoice strain{2, 5, std::nullopt, 2.4, 6, "", true, "cell leaked", "info.toml"};
  results::Review r = results::review_of(tests, {reading, strain});
  EXPECT_EQ(r.at(1).failure_reading, 3);
  EXPECT_EQ(r.at(1).failure_reason, "bedding");
  EXPECT_FALSE(r.at(1).excluded);
  EXPECT_EQ(r.at(2).failure_reading, 3);
  // One entry can both choose a failure reading and leave the test out.
  EXPECT_TRUE(r.at(2).excluded);
  EXPECT_EQ(r.at(2).excluded_reason, "cell leaked");
  strain.failure_axial_strain_pct = 2.5;
  EXPECT_EQ(results::review_of(tests, {strain}).at(2).failure_reading, 3);
  strain.failure_axial_strain_pct = 5.04;  // the last reading, 5 %, written to one decimal
  // 5.04 % lies past the last reading's 5 % yet is taken as reading 6, while 40 % and −0.2 % below
  // are refused.
  EXPECT_EQ(results::review_of(tests, {strain}).at(2).failure_reading, 6);

  struct Refusal {
    ReviewChoice choice;
    int line;
    const char* message;
  };
  // The first refusal sets 7 against the 6 readings; the last names every test of the run when the
  // number matches none.
  const Refusal refusals[] = {
      {{1, 1, 7, std::nullopt, 2, "", false, "", "r.toml"}, 2,
       "r.toml:2: error: [test.1] failure_reading = 7: test 1 has 6 readings"},
      // A strain the test never reached is no choice of its last reading.
      {{2, 5, std::nullopt, 40, 6, "", false, "", "r.toml"}, 6,
       "r.toml:6: error: [test.2] failure_axial_strain_pct = 40: test 2 reached 0.00 to 5.00 % axial strain"},
      {{2, 5, std::nullopt, -0.2, 6, "", false, "", "r.toml"}, 6,
       "r.toml:6: error: [test.2] failure_axial_strain_pct = -0.2: test 2 reached 0.00 to 5.00 % axial strain"},
      {{3, 9, std::nullopt, std::nullopt, 0, "", true, "", "r.toml"}, 9,
       "r.toml:9: error: [test.3]: no test 3 in the run (its tests: 1, 2)"},
  };
  for (const Refusal& f : refusals) {
    try {
      results::review_of(tests, {f.choice});
      ADD_FAILURE() << "accepted: " << f.message;
    } catch (const InputError& e) {
      // A bad choice is reported at its failure key's line (2, 6); a missing test at the test's
      // own line (9), as that entry has no failure key line.
      EXPECT_EQ(e.diagnostic().line, static_cast<std::size_t>(f.line));
      EXPECT_STREQ(e.what(), f.message);
    }
  }
}

TEST(ReviewedEvaluation, ChosenReadingIsTheFailureAtEveryCriterion) {
  // Only test 2 is reviewed; tests 1 and 3 show that the others keep their own criteria.
  const std::vector<TestModel> tests{sheared(1, 100, 1), sheared(2, 200, 1.8), sheared(3, 300, 2.6)};
  results::Review review;
  review[2] = {3, "stick-slip peak", false, ""};
  // For test 1 both deviator and ratio peak at reading 4: q/σ3′ is 180/94 = 1.91, 200/91 = 2.20,
  // 190/88 = 2.16. The criterion strain=1 picks reading 2, the one at 1 % strain.
  const Evaluation e = results::evaluate(tests, {"deviator", "ratio", "strain=1"}, {}, review);
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    const results::FailurePoint& p = e.failures[c][1];
    EXPECT_EQ(p.reading, 3) << e.criteria[c].name;
    // Reading 3 of test 2 carries the table's 180 times 1.8, whichever reading the criterion alone
    // would pick.
    EXPECT_DOUBLE_EQ(p.q_kpa, 180 * 1.8);
    // The laboratory's flag comes first among the point's flags.
    EXPECT_EQ(p.flags.front(), results::kChosenByLaboratory);
    EXPECT_EQ(e.failures[c][0].reading, c == 2 ? 2 : 4) << "test 1 keeps its criteria";
  }
  // The report's own failure reading stays: the fixed-column report and the
  // kind of the test follow it.
  EXPECT_EQ(e.at_report_failure[1].reading, 4);
}

TEST(ReviewedEvaluation, ExcludedTestLeavesEveryEnvelopeAndTheAdoptedResult) {
  // The worked example of three tests (c′ 3.3 kPa, φ′ 35.1°) and a fourth
  // whose specimen was spoiled.
  auto at_failure = [](int number, double sigma3, double q) {
    TestModel m;
    m.number = number;
    m.pore_water = results::PoreWater::measured;
    m.failure_reading = 2;
    // Both readings keep σ3′ + u at sigma3 + 110, and failure_reading 2 makes the second one the
    // stress point.
    push_reading(m.series, 0, 0, sigma3 + 60, 0, 50);
    push_reading(m.series, 5, -0.5, sigma3, q, 110);
    return m;
  };
  // Test 4's q of 40 at σ3′ 60 lies far below the line through the other three, so leaving it out
  // moves the adopted fit.
  const std::vector<TestModel> tests{at_failure(1, 40, 120), at_failure(2, 82, 236), at_failure(3, 125, 350),
                                     at_failure(4, 60, 40)};
  // With no review, all four tests are fitted.
  const Evaluation all = results::evaluate(tests, {"deviator", "ratio"});
  ASSERT_TRUE(all.groups[0].adopted.has_value());
  EXPECT_EQ(all.groups[0].adopted->n, 4);

  results::Review review;
  // Reading 0 together with the exclusion: the test is left out with no failure reading chosen.
  review[4] = {0, "", true, "specimen spoiled"};
  const Evaluation e = results::evaluate(tests, {"deviator", "ratio"}, {}, review);
  for (const Evaluation::Group& g : e.groups) {
    // The exclusion applies to every criterion and data set, not only to the group that gives the
    // adopted result.
    for (const results::Fit& f : g.fits) EXPECT_EQ(f.n, 3) << "criterion " << g.criterion << " set " << g.data_set;
  }
  ASSERT_TRUE(e.groups[0].adopted.has_value());
  EXPECT_EQ(e.groups[0].adopted->n, 3);
  EXPECT_NEAR(e.groups[0].adopted->c_kpa, 3.259, 0.001);
  EXPECT_NEAR(e.groups[0].adopted->phi_deg, 35.100, 0.001);
  // Leaving a test out takes it out of the fits only.
  EXPECT_TRUE(e.failures[0][3].defined) << "its failure point is still given";

  // Left out until too few remain: the group says why.
  review[3] = {0, "", true, ""};
  // An empty reason still leaves test 3 out, so two tests remain and no result is adopted.
  const Evaluation two = results::evaluate(tests, {"deviator"}, {}, review);
  EXPECT_FALSE(two.groups[0].adopted.has_value());
  EXPECT_EQ(two.groups[0].reason, "fewer than three tests (2)");
}

}  // namespace
}  // namespace velmor
