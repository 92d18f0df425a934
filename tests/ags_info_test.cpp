// The INFO file: the keys it takes, their defaults, the keys only an AGS4
// export requires, and the refusals that name the AGS heading and the line.
#include <gtest/gtest.h>

#include "inputs/report_sheet.hpp"
#include "e2e_support.hpp"

namespace velmor::ags {
namespace {

const char* kComplete = R"(# a complete file
[project]
id = "P-2026-117"
name = "Ring road embankment"
[transfer]
recipient = "County highways"
date = "2026-12-11"
[location]
id = "BH07"
[sample]
ref = "U12"
top = 6.5
type = "U"
[test.2]
location = "BH08"
sample_ref = "U13"
sample_top = 7
specimen_ref = "B"
specimen_depth = 7.25
description = "Firm grey CLAY – Müller"
type = "UU"
)";

TEST(AgsInfo, ReadsEveryKey) {
  const Info i = read_info(kComplete, "info.toml");
  EXPECT_EQ(i.project_id, "P-2026-117");
  EXPECT_EQ(i.project_name, "Ring road embankment");
  EXPECT_EQ(i.recipient, "County highways");
  EXPECT_EQ(i.date, "2026-12-11");
  EXPECT_EQ(i.location, "BH07");
  EXPECT_EQ(i.sample_ref, "U12");
  EXPECT_EQ(i.sample_top, 6.5);
  EXPECT_EQ(i.sample_type, "U");
  ASSERT_EQ(i.tests.size(), 1u);
  const TestInfo& t = i.tests.at(2);
  EXPECT_EQ(t.location, "BH08");
  EXPECT_EQ(t.sample_ref, "U13");
  EXPECT_EQ(t.sample_top, 7.0);
  EXPECT_EQ(t.specimen_ref, "B");
  EXPECT_EQ(t.specimen_depth, 7.25);
  EXPECT_EQ(t.description, "Firm grey CLAY \xE2\x80\x93 M\xC3\xBCller");  // as written; the AGS4 file makes it ASCII
  EXPECT_EQ(t.type, "UU");
}

// The sheet of the test report, after the keys of the AGS4 file.
const char* kSheet = R"([report]
number = "R-2026-044"
laboratory = "Geolab Nord"
client = "County highways"
issued = 2026-12-12
checked_by = "A. Fischer"
approved_by = "B. Lang"
)";

TEST(AgsInfo, ReadsTheSheetOfTheReport) {
  const Info i = read_info(std::string(kComplete) + kSheet, "info.toml", Use::report);
  EXPECT_EQ(i.report.number, "R-2026-044");
  EXPECT_EQ(i.report.laboratory, "Geolab Nord");
  EXPECT_EQ(i.report.client, "County highways");
  EXPECT_EQ(i.report.issued, "2026-12-12");
  EXPECT_EQ(i.report.checked_by, "A. Fischer");
  EXPECT_EQ(i.report.approved_by, "B. Lang");
  const Info d = read_info("[sample]\ndescription = \"Firm grey CLAY\"\n", "info.toml", Use::report);
  EXPECT_EQ(d.sample_description, "Firm grey CLAY");
}

// The record of how a test was run, the standard the tests follow, and a
// sketch whose path is taken from the sheet's folder.
TEST(AgsInfo, ReadsTheRecordOfATest) {
  const e2e::Scratch s("info-record");
  std::filesystem::create_directories(s / "sketches");
  e2e::spit(s / "sketches" / "t3.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  const Info i = read_info(
      "[report]\nstandard = \"ISO 17892-9:2018\"\n[test.3]\ndate = 2026-11-03\noperator = \"C. Weber\"\n"
      "apparatus = \"Cell 2, 50 kN frame\"\npreparation = \"undisturbed, trimmed from tube\"\n"
      "orientation = \"vertical\"\nfailure_mode = \"shear plane at 58Â°\"\nsketch = \"sketches/t3.svg\"\n",
      (s / "info.toml").string(), Use::report);
  EXPECT_EQ(i.report.standard, "ISO 17892-9:2018");
  const TestInfo& t = i.tests.at(3);
  EXPECT_EQ(t.date, "2026-11-03");
  EXPECT_EQ(t.operator_name, "C. Weber");
  EXPECT_EQ(t.apparatus, "Cell 2, 50 kN frame");
  EXPECT_EQ(t.preparation, "undisturbed, trimmed from tube");
  EXPECT_EQ(t.orientation, "vertical");
  EXPECT_EQ(t.failure_mode, "shear plane at 58Â°");
  ASSERT_TRUE(t.sketch.has_value());
  EXPECT_EQ(t.sketch->media_type, "image/svg+xml");
  EXPECT_EQ(t.sketch->file, "sketches/t3.svg");
  EXPECT_EQ(t.sketch->bytes, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  EXPECT_FALSE(read_info("", "info.toml", Use::report).tests.count(3));
}

struct SketchCase {
  const char* file;
  std::string bytes;
  const char* type;  // null: refused
};

// A sketch is known by its bytes, never by its name: PNG by its signature,
// JPEG by its start of image, SVG as XML whose root element is svg (what an
// SVG holds besides is the page's to keep from running). Anything else is
// refused with the sheet, the line and the file.
TEST(AgsInfo, SketchKnownByItsBytes) {
  const e2e::Scratch s("info-sketch");
  const SketchCase cases[] = {
      {"t.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "image/png"},
      {"t.jpg", "\xFF\xD8\xFF\xE0\x00\x10JFIF", "image/jpeg"},
      {"t.svg",
       "<?xml version=\"1.0\"?>\n<!-- drawn at the bench -->\n<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"alert(1)\"><script>alert(2)</script></svg>\n",
       "image/svg+xml"},
      {"drawing.txt", "\xEF\xBB\xBF<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"></svg:svg>", "image/svg+xml"},
      {"notes.png", "shear plane at 58 deg\n", nullptr},
      {"page.svg", "<html><body><svg/></body></html>", nullptr},
      {"word.svg", "<svgz/>", nullptr},
      {"short.png", "\x89PNG", nullptr},
      {"empty.jpg", "", nullptr},
      {"utf16.svg", std::string("<\0s\0v\0g\0/\0>\0", 12), nullptr},
  };
  for (const SketchCase& c : cases) {
    e2e::spit(s / c.file, c.bytes);
    const std::string sheet = (s / "info.toml").string();
    const std::string text = std::string("[test.1]\nsketch = \"") + c.file + "\"\n";
    if (c.type != nullptr) {
      const Info i = read_info(text, sheet, Use::report);
      EXPECT_EQ(i.tests.at(1).sketch->media_type, c.type) << c.file;
      EXPECT_EQ(i.tests.at(1).sketch->bytes, c.bytes) << c.file;
      continue;
    }
    try {
      read_info(text, sheet, Use::report);
      ADD_FAILURE() << "accepted: " << c.file;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), sheet + ":2:10: error: [test.1] sketch: " + c.file + " is not a PNG, JPEG or SVG image");
    }
  }
}

// Text as the laboratory wrote it, in basic and literal strings alike
// (a literal string keeps its backslash); comments may hold any letter.
TEST(AgsInfo, TextKeptAsWritten) {
  const Info i = read_info(
      "[report] # Pr\xC3\xBC" "fbericht\n"
      "laboratory = 'Bodenlabor M\xC3\xBCller \"Nord\" C:\\Daten'\n"
      "client = \"Stadt Z\xC3\xBCrich \\u2013 Tiefbau \xE2\x80\x99\xF0\x9F\x8F\x97\"\n"
      "checked_by = \"A. \xC3\x98stergaard\" # \xE2\x80\x9Cgepr\xC3\xBC" "ft\xE2\x80\x9D\n",
      "info.toml", Use::report);
  EXPECT_EQ(i.report.laboratory, "Bodenlabor M\xC3\xBCller \"Nord\" C:\\Daten");
  EXPECT_EQ(i.report.client, "Stadt Z\xC3\xBCrich \xE2\x80\x93 Tiefbau \xE2\x80\x99\xF0\x9F\x8F\x97");
  EXPECT_EQ(i.report.checked_by, "A. \xC3\x98stergaard");
  // A byte that is not UTF-8 is U+FFFD.
  EXPECT_EQ(read_info("[report]\nnumber = \"R\xFF" "1\"\n", "info.toml", Use::report).report.number,
            "R\xEF\xBF\xBD" "1");
}

// For the report alone every key may be left out or left empty; an AGS4
// export still requires its keys.
TEST(AgsInfo, OnlyAnAgsExportRequiresItsKeys) {
  const std::string sheet = std::string(kSheet) + "[location]\nid = \"\"\n";
  const Info i = read_info(sheet, "info.toml", Use::report);
  EXPECT_EQ(i.project_id, "");
  EXPECT_EQ(i.location, "");
  EXPECT_FALSE(i.sample_top.has_value());
  EXPECT_EQ(read_info("", "info.toml", Use::report).report.laboratory, "");
  try {
    read_info(sheet, "info.toml", Use::ags);
    FAIL() << "accepted for an AGS4 file";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), "info.toml:1:1: error: PROJ_ID: [project] id is required (no [project] table)");
  }
}

TEST(AgsInfo, DefaultsOfTheOptionalKeys) {
  const Info i = read_info(
      "[project]\nid = \"P1\"\n[transfer]\nrecipient = \"R\"\ndate = 2026-01-05\n"
      "[location]\nid = \"BH1\"\n[sample]\nref = \"1\"\ntop = 5\n",
      "i.toml");
  EXPECT_EQ(i.project_name, "");
  EXPECT_EQ(i.date, "2026-01-05");  // a TOML date works as well as a string
  EXPECT_EQ(i.sample_type, "U");
  EXPECT_EQ(i.sample_top, 5.0);
  EXPECT_TRUE(i.tests.empty());
}

struct Refusal {
  const char* what;
  std::string text;
  const char* message;
  Use use = Use::ags;
};

// Replaces the first occurrence of `from` in the complete file.
std::string edited(const std::string& from, const std::string& to) {
  std::string s = kComplete;
  s.replace(s.find(from), from.size(), to);
  return s;
}

class AgsInfoRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(AgsInfoRefusal, NamesHeadingAndLine) {
  const Refusal& c = GetParam();
  try {
    read_info(c.text, "info.toml", c.use);
    FAIL() << "accepted: " << c.what;
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), c.message) << c.what;
  }
}

// The sheet's keys are checked whatever the file is read for.
INSTANTIATE_TEST_SUITE_P(
    Sheet, AgsInfoRefusal,
    ::testing::Values(
        Refusal{"unknown key of the report", std::string(kSheet) + "signed = \"yes\"\n",
                "info.toml:8:1: error: unknown key [report] signed", Use::report},
        Refusal{"issue date not a date", "[report]\nissued = \"12.12.2026\"\n",
                "info.toml:2:10: error: [report] issued must be a date yyyy-mm-dd", Use::report},
        Refusal{"report number as a number", "[report]\nnumber = 44\n",
                "info.toml:2:10: error: [report] number must be a text in quotes, not a number", Use::report},
        Refusal{"control character in a name", "[report]\nlaboratory = \"Geolab\\u0007\"\n",
                "info.toml:2:14: error: [report] laboratory holds a control character (a NUL, a line feed, a tab, an escape such as "
                "\\u0007): only printable text goes into the test report", Use::report},
        Refusal{"description as a number", "[sample]\ndescription = 1\n",
                "info.toml:2:15: error: [sample] description must be a text in quotes, not a number", Use::report},
        Refusal{"one test in two tables", "[test.1]\noperator = \"A\"\n[test.01]\noperator = \"B\"\n",
                "info.toml:3:7: error: [test.01]: test 1 is given already (line 1)", Use::report},
        Refusal{"date of a test not a date", "[test.1]\ndate = \"3.11.2026\"\n",
                "info.toml:2:8: error: [test.1] date must be a date yyyy-mm-dd", Use::report},
        Refusal{"mode of failure as a number", "[test.1]\nfailure_mode = 58\n",
                "info.toml:2:16: error: TRET_MODE/TRIT_MODE: [test.1] failure_mode must be a text in quotes, not a number", Use::report},
        Refusal{"sketch not named", "[test.1]\nsketch = \"\"\n", "info.toml:2:10: error: [test.1] sketch is empty",
                Use::report},
        Refusal{"sketch missing", "[test.1]\n# drawn\nsketch = \"no-such-sketch.png\"\n",
                "info.toml:3:10: error: [test.1] sketch: cannot read no-such-sketch.png: no such file", Use::report},
        Refusal{"sketch a folder", "[test.1]\nsketch = \".\"\n", "info.toml:2:10: error: [test.1] sketch: cannot read .: not a file",
                Use::report}));

INSTANTIATE_TEST_SUITE_P(
    Cases, AgsInfoRefusal,
    ::testing::Values(
        Refusal{"no LOCA_ID", edited("id = \"BH07\"\n", ""),
                "info.toml:8:1: error: LOCA_ID: [location] id is required"},
        Refusal{"no [location] table", edited("[location]\nid = \"BH07\"\n", ""),
                "info.toml:1:1: error: LOCA_ID: [location] id is required (no [location] table)"},
        Refusal{"empty LOCA_ID", edited("id = \"BH07\"", "id = \"\""),
                "info.toml:9:6: error: LOCA_ID: [location] id is empty"},
        Refusal{"no PROJ_ID", edited("id = \"P-2026-117\"\n", ""),
                "info.toml:2:1: error: PROJ_ID: [project] id is required"},
        Refusal{"no SAMP_TOP", edited("top = 6.5\n", ""),
                "info.toml:10:1: error: SAMP_TOP: [sample] top is required"},
        Refusal{"depth as text", edited("top = 6.5", "top = \"6.5\""),
                "info.toml:12:7: error: SAMP_TOP: [sample] top must be a number in m"},
        Refusal{"negative depth", edited("top = 6.5", "top = -1"),
                "info.toml:12:7: error: SAMP_TOP: [sample] top must be a depth from 0 to 10000 m"},
        Refusal{"bad date", edited("2026-12-11", "11.12.2026"),
                "info.toml:7:8: error: TRAN_DATE: [transfer] date must be a date yyyy-mm-dd"},
        Refusal{"date without digits", edited("2026-12-11", "2026----01"),
                "info.toml:7:8: error: TRAN_DATE: [transfer] date must be a date yyyy-mm-dd"},
        Refusal{"month 13", edited("2026-12-11", "2026-13-11"),
                "info.toml:7:8: error: TRAN_DATE: [transfer] date must be a date yyyy-mm-dd"},
        Refusal{"unknown key", edited("name = ", "title = "),
                "info.toml:4:1: error: unknown key [project] title"},
        Refusal{"unknown table", std::string(kComplete) + "[borehole]\nid = 1\n",
                "info.toml:22:2: error: unknown key borehole"},
        Refusal{"unknown test key", edited("description", "colour"),
                "info.toml:20:1: error: unknown key [test.2] colour"},
        Refusal{"test not numbered", edited("[test.2]", "[test.two]"),
                "info.toml:14:7: error: [test.two]: a test number from 1 is expected"},
        Refusal{"table header without a name", edited("[sample]", "[(sample]"),
                "info.toml:10: error: not an INFO file: a table header needs a name"},
        Refusal{"non-ASCII after a number", edited("top = 6.5", "top = 6.5\xc2\xa1"),
                "info.toml:12: error: not an INFO file: top: only a # comment may follow the value"},
        Refusal{"nested array", edited("specimen_ref = \"B\"", "specimen_ref = [[ }"),
                "info.toml:18: error: not an INFO file: specimen_ref must be a string, a number or a date"},
        Refusal{"multi-line string", edited("description = \"", "description = \"\"\""),
                "info.toml:20: error: not an INFO file: description must be on one line"},
        Refusal{"malformed", edited("id = \"BH07\"", "id = \"BH07"),
                "info.toml:9: error: not an INFO file: id needs its closing quote"},
        Refusal{"carriage return inside a line", edited("id = \"BH07\"", "id = \"BH\r07\""),
                "info.toml:9: error: not an INFO file: a carriage return inside a line"},
        Refusal{"NUL byte in a value", edited("id = \"BH07\"", std::string("id = \"BH\0" "07\"", 11)),
                "info.toml:9: error: not an INFO file: a control character (byte 0x00)"},
        Refusal{"BEL byte in a comment", edited("[location]", "# \a\n[location]"),
                "info.toml:8: error: not an INFO file: a control character (byte 0x07)"},
        Refusal{"escaped NUL in a value", edited("id = \"BH07\"", "id = \"BH\\u000007\""),
                "info.toml:9:6: error: LOCA_ID: [location] id holds a control character (a NUL, a line feed, a tab, an escape such as "
                "\\u0007): only printable text goes into the AGS4 file"},
        Refusal{"escaped C1 control in a value", edited("id = \"BH07\"", "id = \"BH\\u008507\""),
                "info.toml:9:6: error: LOCA_ID: [location] id holds a control character (a NUL, a line feed, a tab, an escape such as "
                "\\u0007): only printable text goes into the AGS4 file"},
        Refusal{"unknown escape", edited("id = \"BH07\"", "id = \"BH\\q07\""),
                "info.toml:9: error: not an INFO file: id holds an unknown escape \\q"},
        Refusal{"date and time", edited("\"2026-12-11\"", "2026-12-11T10:00"),
                "info.toml:7: error: not an INFO file: date: only a # comment may follow the value"},
        Refusal{"day out of range", edited("\"2026-12-11\"", "2026-12-1= 8"),
                "info.toml:7: error: not an INFO file: date must be a string, a number or a date"},
        Refusal{"line without a value", std::string(kComplete) + "just words\n",
                "info.toml:22: error: not an INFO file: a line is a [table] header, key = value or a # comment"},
        Refusal{"duplicate key", edited("id = \"BH07\"", "id = \"BH07\"\nid = \"BH08\""),
                "info.toml:10:6: error: not a TOML file: Error while parsing key-value pair: cannot redefine existing string 'id'"}));

}  // namespace
}  // namespace velmor::ags
