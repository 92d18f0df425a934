// One diagnostic for every input: the place as editors and terminals read it
// (FILE:LINE:COL: error: TEXT), the same from every reader, and the same
// place in the run's message, the check's list and the batch's index.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/diagnostic.hpp"
#include "core/errors.hpp"
#include "core/visible.hpp"
#include "e2e_support.hpp"
#include "inputs/export.hpp"
#include "inputs/points.hpp"
#include "inputs/report_sheet.hpp"
#include "inputs/sheet.hpp"

namespace velmor {
namespace {

TEST(Diagnostic, PlaceLeavesOutWhatIsNotKnown) {
  const struct {
    Diagnostic d;
    const char* rendered;
  } cases[] = {
      {{"s.toml", 5, 10, 12, "mass_g", Severity::error, 0, "x", ""}, "s.toml:5:10: error: x\n"},
      {{"s.toml", 5, 0, 0, "", Severity::error, 0, "x", ""}, "s.toml:5: error: x\n"},
      {{"s.toml", 0, 0, 0, "", Severity::error, 0, "x", ""}, "s.toml: error: x\n"},
      {{"", 0, 0, 0, "", Severity::error, 10, "file not found", ""}, "velmor3: error (10): file not found\n"},
      {{"d.dat", 3, 0, 0, "", Severity::warning, 0, "x", ""}, "d.dat:3: warning: x\n"},
      {{"d.dat", 3, 0, 0, "", Severity::note, 0, "x", ""}, "d.dat:3: note: x\n"},
      {{"d.dat", 14, 9, 16, "", Severity::error, 21, "input conversion error", "  line 14, columns 9-16: \"1.2x\""},
       "d.dat:14:9: error (21): input conversion error\n  line 14, columns 9-16: \"1.2x\"\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(c.d), c.rendered);
    EXPECT_EQ(std::string(InputError(c.d).what()) + "\n", std::string(c.rendered).substr(0, std::string(c.rendered).find('\n') + 1));
  }
}

// Whatever bytes an input held, a message shows them as text: no escape
// sequence reaches the terminal, no NUL cuts the message, no invisible
// character hides the culprit.
TEST(Diagnostic, MessagesShowEveryByteAsText) {
  const struct {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"12.5 kPa", "12.5 kPa"},
      {"\x1B]0;pwned\x07\x1B[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\xEF\xBB\xBF" "10.00", "\\u{FEFF}10.00"},                 // a byte-order mark inside a file
      {"1\xE2\x80\x8B" "0", "1\\u{200B}0"},                        // zero-width space
      {"\xC2\x85", "\\u{0085}"},                                    // C1 next line
      {"20\xB0" "C", "20\\xb0C"},                                    // a byte of another code page
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                        // a surrogate is no UTF-8
      {"M\xC3\xBCller, 20\xC2\xB0" "C", "M\xC3\xBCller, 20\xC2\xB0" "C"},  // printable UTF-8 stays
      {"a\tb\x7F", "a\\x09b\\x7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(visible(c.bytes), c.shown) << c.shown;
  EXPECT_EQ(visible("a\nb", true), "a\nb");
  EXPECT_EQ(visible("a\nb"), "a\\x0ab");

  const Diagnostic d{"ex\x1B.csv", 3, 7, 0, "", Severity::error, 0, "\"\x1B[2J\" is not a number",
                     "  in \"\x01\"\n  next"};
  EXPECT_EQ(render(d), "ex\\x1b.csv:3:7: error: \"\\x1b[2J\" is not a number\n  in \"\\x01\"\n  next\n");
}

// Each reader places its refusal at the line and the column of the value
// (columns counted by hand in the texts below).
TEST(Diagnostic, EveryReaderGivesFileLineAndColumn) {
  const struct {
    const char* reader;
    std::function<void()> read;
    const char* place;
  } cases[] = {
      // readings = 7: the value starts after "readings = ", column 12.
      {"test sheet", [] { import::read_sheet("title = \"t\"\n[[test]]\nreadings = 7\n", "s.toml"); },
       "s.toml:3:12: error: "},
      // issued = 5: column 10.
      {"report sheet", [] { ags::read_info("[report]\nissued = 5\n", "info.toml", ags::Use::report); },
       "info.toml:2:10: error: "},
      // "1,0.1,0.01x,100": the third cell starts at column 7.
      {"logger export",
       [] {
         import::read_export("time_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa\n0,0,0,100\n"
                             "1,0.1,0.01x,100\n",
                             "r.csv");
       },
       "r.csv:3:7: error: "},
      // "146,48 7": the second cell starts at column 5.
      {"failure points",
       [] { results::read_points("sigma3_kpa,sigma1_kpa\n70,262\n146,48 7\n", "in.csv", "deviator"); },
       "in.csv:3:5: error: "},
      // A JSON document: the parser's byte, line 2 column 13.
      {"results document",
       [] { results::read_points("{\"interpretation\": {\n  \"tests\": [,]}}", "in.json", "deviator"); },
       "in.json:2:13: error: "},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.reader << ": accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.place).size()), c.place) << c.reader << ": " << e.what();
    }
  }
}

// The run's message, the check's list and the batch's index carry the one
// place of the data file's bad field.
TEST(Diagnostic, RunCheckAndIndexNameTheSamePlace) {
  e2e::Scratch s("diagnostic-place");
  e2e::spit(s / "d.dat", e2e::slurp(e2e::source_path("tests/fixtures/faulty.dat")));
  const e2e::Outcome run = s.run("", "d.dat d.out");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("d.dat:6:9: error (21): input conversion error, unit 5, file d.dat\n", 0), 0u) << run.err;
  const e2e::Outcome check = s.run("", "check d.dat");
  EXPECT_NE(check.out.find("\nd.dat:6:9: error: PRCNEW"), std::string::npos) << check.out;
  const e2e::Outcome batch = s.run("", "batch d.dat --out res");
  EXPECT_EQ(batch.status, 1);
  EXPECT_NE(e2e::slurp(s / "res/index.csv").find("\"d.dat:6:9: error (21): input conversion error"), std::string::npos);
  EXPECT_NE(batch.err.find("  failed: d.dat:6:9: error (21)"), std::string::npos) << batch.err;
}

}  // namespace
}  // namespace velmor
