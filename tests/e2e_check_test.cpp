// The check command: every problem of a data file with its place, then a
// summary; exit status 0 clean, 1 errors, 3 warnings only.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

TEST(E2eCheck, ListsEveryProblemWithLineColumnsFieldAndRecord) {
  Scratch s("check-faulty");
  std::filesystem::copy_file(source_path("tests/fixtures/faulty.dat"), s / "faulty.dat");
  const Outcome o = s.run("", "check faulty.dat");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "faulty.dat:1: warning: KPRINT (data-set header, field 8) is 7.5: expected 7 or 9 (kPa "
            "table), 8 (none) or another whole number (full tables)\n"
            "faulty.dat: note: the problems below may follow from this first one\n"
            "faulty.dat:6:9: error: PRCNEW (short-form specimen record, field 2), columns 9-16: \"    1.2x\" is not a "
            "number\n"
            "faulty.dat:6: note: read as test 1, short-form specimen record\n"
            "faulty.dat:7: warning: KOPT (short-form specimen record, field 18) is 5: expected 0, 1, "
            "2 or 3\n"
            "faulty.dat:7: warning: RNREAD (short-form specimen record, field 17) is 3.5: only 3 "
            "readings are read\n"
            "faulty.dat:8: warning: PARA3 (short-form reading) marks the first reading of the test "
            "past the shear plane: it is reduced as a reading before the plane\n"
            "faulty.dat:9:25: error: PP (short-form reading, field 7), columns 25-32: \"    1O.8\" is not a number\n"
            "faulty.dat:9: warning: KBUR (short-form reading, field 6) is 4: expected 0, 1 or 2\n"
            "faulty.dat:11: warning: 1 line after the last complete test is read as the title of "
            "one more test\n"
            "faulty.dat: 1 data set, 1 test; readings: short form 3, full form 0, special apparatus "
            "0; 2 errors, 6 warnings\n");
}

TEST(E2eCheck, CleanFilesAndWarningsOnly) {
  Scratch s("check-clean");
  for (const char* f : {"short-form.dat", "full-form.dat", "calibrated-cell.dat"}) {
    std::filesystem::copy_file(fixture_path(std::string(f).substr(0, std::string(f).size() - 4)), s / f);
  }
  const Outcome clean = s.run("", "check short-form.dat full-form.dat calibrated-cell.dat");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out,
            "short-form.dat: 2 data sets, 6 tests; readings: short form 57, full form 0, special "
            "apparatus 0; 0 errors, 0 warnings\n"
            "full-form.dat: 1 data set, 3 tests; readings: short form 0, full form 30, special "
            "apparatus 0; 0 errors, 0 warnings\n"
            "calibrated-cell.dat: 1 data set, 3 tests; readings: short form 0, full form 0, special "
            "apparatus 30; 0 errors, 0 warnings\n");

  // Two blank lines after the last test: legal, but read as titles.
  spit(s / "trailing.dat", slurp(s / "full-form.dat") + "\n\n");
  const Outcome warned = s.run("", "check trailing.dat");
  EXPECT_EQ(warned.status, 3);
  EXPECT_NE(warned.out.find("trailing.dat:63: warning: 2 lines after the last complete test are "
                            "read as the title of one more test\n"),
            std::string::npos)
      << warned.out;

  const Outcome missing = s.run("", "check nothere.dat");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "velmor3: error (10): file not found, unit 5, file nothere.dat\n");
}

// A blank line at the top puts every record one line out of step: the first
// problem is the one that matters, the list stops after 20 with the count of
// the rest, and --all lists every one. The exit status stays 1 (errors).
TEST(E2eCheck, FileOutOfStepListsTheFirstProblemsAndCountsTheRest) {
  Scratch s("check-blank-first");
  spit(s / "blank.dat", "\n" + slurp(fixture_path("short-form")));
  const Outcome all = s.run("", "check --all blank.dat");
  EXPECT_EQ(all.status, 1);
  std::vector<std::string> lines;
  for (std::istringstream in(all.out); std::getline(in, lines.emplace_back());) {
  }
  lines.pop_back();
  // Without the note, the two lines of context of the first record that did
  // not parse, and the summary.
  const std::size_t problems = lines.size() - 4;
  ASSERT_GT(problems, 25u) << all.out;
  EXPECT_EQ(lines[0],
            "blank.dat:1: warning: blank line before the data-set header: it is read as a header of "
            "zeros");
  EXPECT_EQ(lines[1], "blank.dat: note: the problems below may follow from this first one");
  EXPECT_EQ(lines[3], "blank.dat:5: note: read as test 1, short-form specimen record");
  EXPECT_EQ(lines[4],
            "blank.dat:5: note: the line holds text where numbers belong: a line may be missing above it (or one too "
            "many)");
  EXPECT_EQ(lines.back().rfind("blank.dat: 3 data sets, 16 tests;", 0), 0u) << lines.back();

  const Outcome capped = s.run("", "check blank.dat");
  EXPECT_EQ(capped.status, 1);
  std::string expected;
  for (std::size_t k = 0; k < 23; ++k) expected += lines[k] + "\n";
  expected += "blank.dat: note: ... and " + std::to_string(problems - 20) +
              " more problems; --all lists them\n" + lines.back() + "\n";
  EXPECT_EQ(capped.out, expected);
}

// A full-form file gone out of step: the first record that does not parse
// says what it was read as, and that the file may have lost or gained a line.
TEST(E2eCheck, FileOutOfStepSaysWhatTheLineWasReadAs) {
  struct Case {
    const char* name;
    std::string sed;  // what is done to the full-form fixture
    std::vector<std::string> first;  // the first lines of the list
  };
  const std::string text = "the line holds text where numbers belong: a line may be missing above it (or one too "
                           "many), or RNREAD on line 12 may not be the number of reading lines";
  const Case cases[] = {
      {"missing-reading", "15d",
       {"d.dat:22:1: error: APSIG3 (full-form reading, field 1), columns 1-4: \"FULL\" is not a number",
        "d.dat:22: note: read as test 1, reading 10 of the 10 declared by RNREAD on line 12", "d.dat:22: note: " + text,
        "d.dat: note: the problems below may follow from this first one"}},
      {"extra-reading", "15p",
       {"d.dat:26:1: error: WCOATA (full-form specimen record 1, field 1), columns 1-8: \"TEST 2 O\" is not a number",
        "d.dat:26: note: read as test 2, full-form specimen record 1", "d.dat:26: note: " + text}},
      // Numbers where numbers belong, in the wrong record: no hint about text.
      {"missing-title", "4d",
       {"d.dat:12:1: error: KGRAIN (full-form specimen record 3, field 10), columns 1-8: \" 30.  2.\" is not a number",
        "d.dat:12: note: read as test 1, full-form specimen record 3",
        "d.dat: note: the problems below may follow from this first one"}},
  };
  for (const Case& c : cases) {
    Scratch s(std::string("check-step-") + c.name);
    const std::string cmd = "sed '" + c.sed + "' '" + fixture_path("full-form") + "' > '" + (s / "d.dat").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Outcome o = s.run("", "check d.dat");
    EXPECT_EQ(o.status, 1) << c.name;
    std::istringstream in(o.out);
    for (const std::string& want : c.first) {
      std::string got;
      std::getline(in, got);
      EXPECT_EQ(got, want) << c.name;
    }
  }
}

// A run that stops where the file went out of step says the same after its
// own message, which stays as it was.
TEST(E2eCheck, RunOutOfStepAddsTheChecksContextAfterItsMessage) {
  Scratch s("run-step");
  const std::string cmd = "sed '15d' '" + fixture_path("full-form") + "' > '" + (s / "d.dat").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const Outcome o = s.run("", "d.dat d.out");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "d.dat:22:1: error (21): input conversion error, unit 5, file d.dat\n"
            "  line 22, columns 1-4: \"FULL\" (APSIG3, full-form reading, field 1)\n"
            "d.dat:22: note: read as test 1, reading 10 of the 10 declared by RNREAD on line 12\n"
            "d.dat:22: note: the line holds text where numbers belong: a line may be missing above it (or one too many), "
            "or RNREAD on line 12 may not be the number of reading lines\n");
}

TEST(E2eCheck, EndOfFileInsideARecordIsAnError) {
  Scratch s("check-eof");
  spit(s / "cut.dat",
       "      7.      0.    0.15    1.27    0.35     30.      2.      9.      0.\nT1\nT2\nT3\n"
       "   9999.    0.24\n");
  const Outcome o = s.run("", "check cut.dat");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "cut.dat:5: error (20): end-of-file during read, unit 5, file cut.dat (the file ends after line 5)\n"
            "cut.dat: 1 data set, 0 tests; readings: short form 0, full form 0, special apparatus "
            "0; 1 error, 0 warnings\n");
}

}  // namespace
}  // namespace velmor::e2e
