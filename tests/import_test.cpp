// Import of a data logger's readings: the data file's fields, the export's
// dialects, the round trip through the reduction against the standard
// formulas, and every refusal.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "inputs/sheet_to_datafile.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"
#include "model/evaluation.hpp"
#include "notation/layout.hpp"

namespace velmor {
namespace {


// ------------------------------------------------------------ entry fields

struct Entry {
  double x;
  int w;
  const char* text;
};

// Each case is traced through entry_f: 12.3456789 in 8 keeps four decimals as " 12.3457";
// -0.123456 in 4 drops the leading zero to fit "-.12"; -0.0001 in 4 rounds to "  0." with no sign;
// 9.9951 in 4 rounds to 10.00, which does not fit, so it falls back to " 10.". An empty text means
// the value has no form in that width: 12345678 with its point needs 9 characters, and an infinity
// has none.
TEST(ImportEntryField, HoldsTheMostDecimalsThatFit) {
  const Entry cases[] = {
      {12.3456789, 8, " 12.3457"}, {0.25, 4, "0.25"},       {-0.123456, 4, "-.12"},
      {1500, 8, "   1500."},       {-0.0001, 4, "  0."},     {12345678, 8, ""},
      {0.0703044, 8, "  0.0703"},  {9.995, 4, "9.99"},       {9.9951, 4, " 10."},
      {-3.25, 8, "   -3.25"},      {1.0 / 0.0, 8, ""},       {59.96, 4, " 60."},
  };
  // The failure message shows the value and its width, so a failing case can be named among the
  // twelve.
  for (const Entry& c : cases) EXPECT_EQ(notation::entry_f(c.x, c.w), c.text) << c.x << " in " << c.w;
}

TEST(ImportEntryField, ReadsBackToTheFieldsResolution) {
  // Every value written by a layout comes back within half its last decimal.
  const notation::Layout l("(6F4.0,6F8.0)");
  const double in[12] = {1, 23, 7.35, 3.217, 0, 1, 3.0587341, 1140.2291, 351.89173, 0, 0, -0.00423};
  std::vector<notation::OutItem> items;
  for (double x : in) items.push_back(notation::OutItem::entry(x));
  // Twelve items fill the layout exactly once, so exactly one record is expected.
  const std::vector<std::string> rec = notation::format_records(l, items);
  ASSERT_EQ(rec.size(), 1u);
  // The fields abut with no separator; only the widths split them. For example, "  1." " 23."
  // "7.35" "3.22" fill the first sixteen characters, and -0.00423 in 8 keeps four decimals as
  // "-0.0042".
  EXPECT_EQ(rec[0], "  1. 23.7.353.22  0.  1. 3.05873 1140.23 351.892      0.      0. -0.0042");
  notation::LineSource src(rec[0] + "\n", 5, "t");
  Real out[12];
  // The targets refer to the Real array, so read fills out[] in field order.
  std::vector<notation::InItem> targets(std::begin(out), std::end(out));
  notation::read(src, l, targets);
  // This is half a unit of the last decimal each field holds: "3.22" has two decimals, so 0.005;
  // "3.05873" has five, so 5e-6. The factor 1.0001 leaves room for binary rounding at an exact
  // half.
  const double half_decimal[12] = {0.5, 0.5, 0.005, 0.005, 0.5, 0.5, 5e-6, 5e-3, 5e-4, 0.5, 0.5, 5e-5};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(out[k].v, in[k], half_decimal[k] * 1.0001) << "field " << k + 1;
}

// Unlike entry_f, which returns an empty text for a value that does not fit, format_records
// throws: 12345 has no form in F4.0, so the whole record is refused.
TEST(ImportEntryField, AValueTooWideForItsFieldIsARangeError) {
  const notation::Layout l("(2F4.0)");
  const notation::OutItem items[] = {notation::OutItem::entry(1), notation::OutItem::entry(12345)};
  EXPECT_THROW(notation::format_records(l, items), std::range_error);
}

// ------------------------------------------------------------ the sheet

const char* kSheet = R"(title = "CU series"

[[test]]
readings = "t1.csv"
diameter_mm = 38
height_mm = 76.0
mass_g = 168.1
water_content_pct = 28.4
particle_density_mg_m3 = 2.68
cell_pressure_kpa = 400
back_pressure_kpa = 300
)";

// The title goes between the quotes as given, so the caller must pass text already valid inside a
// TOML basic string. Only the first line, up to its newline, is replaced.
std::string with_title(const std::string& title) {
  std::string s = kSheet;
  s.replace(0, s.find('\n'), "title = \"" + title + "\"");
  return s;
}

TEST(ImportSheet, ReadsEveryKeyWithItsDefaults) {
  // Keys are appended to the first test (kSheet ends after back_pressure_kpa), followed by a
  // second [[test]] table that sets the keys the first one leaves out.
  const std::string text = std::string(kSheet) +
                           "consolidation_volume_change_cm3 = -2.5\n"
                           "membrane_thickness_mm = 0.2\nmembrane_modulus_kpa = 1400\nside_drains = \"filter paper\"\n"
                           "\n[[test]]\nreadings = \"sub/t2.csv\"\ntitle = \"CU-2\"\ndiameter_mm = 50\nheight_mm = 100\n"
                           "mass_g = 390\nwater_content_pct = 25\nfinal_water_content_pct = 22.5\n"
                           "particle_density_mg_m3 = 2.7\ncell_pressure_kpa = 500\nback_pressure_kpa = 300\n"
                           "consolidation_height_change_mm = -0.4\n";
  const import::Sheet s = import::read_sheet(text, "s.toml");
  EXPECT_EQ(s.title, "CU series");
  ASSERT_EQ(s.tests.size(), 2u);
  const import::SheetTest& a = s.tests[0];
  EXPECT_EQ(a.line, 3);
  EXPECT_EQ(a.readings, "t1.csv");
  EXPECT_EQ(a.title, "");
  EXPECT_EQ(a.diameter_mm, 38);
  EXPECT_EQ(a.consolidation_volume_change_cm3, -2.5);
  // The optional height change stays empty when the key is absent; it is not set to zero.
  EXPECT_FALSE(a.consolidation_height_change_mm);
  EXPECT_FALSE(a.final_water_content_pct);
  EXPECT_EQ(a.membrane_thickness_mm, 0.2);
  EXPECT_EQ(a.side_drains, import::SideDrains::filter_paper);
  const import::SheetTest& b = s.tests[1];
  EXPECT_EQ(b.line, 17);
  EXPECT_EQ(b.title, "CU-2");
  EXPECT_EQ(b.final_water_content_pct, 22.5);
  EXPECT_EQ(b.consolidation_height_change_mm, -0.4);
  // An absent volume change reads as 0, while the height change beside it is optional.
  EXPECT_EQ(b.consolidation_volume_change_cm3, 0);
  EXPECT_FALSE(b.membrane_thickness_mm);
  // With no side_drains key the value is none.
  EXPECT_EQ(b.side_drains, import::SideDrains::none);
}

TEST(ImportSheet, TextKeepsItsLettersAndBadBytesAreRefused) {
  const import::Sheet s = import::read_sheet(with_title("Ton, schluffig (M\u00fcller) 'BH-3'"), "s.toml");
  EXPECT_EQ(s.title, "Ton, schluffig (M\u00fcller) 'BH-3'");
  // A bare key holding a byte that is not UTF-8: refused, never read.
  try {
    import::read_sheet("titlee8E112.50\xC3\x89\xC3\x89" "8E\xC3" "888:8", "s.toml");
    // This is reached only if read_sheet returns, that is, if the bad byte was accepted.
    ADD_FAILURE() << "accepted";
  } catch (const InputError& e) {
    // Only the prefix is compared: the refusal names the line but no column, and the rest of the
    // message is not fixed here.
    EXPECT_EQ(std::string(e.what()).rfind("s.toml:1: error: not a test sheet: ", 0), 0u) << e.what();
  }
}

// The message is compared whole, with its file, line and column.
struct SheetSlip {
  std::string text;
  std::string message;
};

// Replaces only the first occurrence of `from` in kSheet; a pattern that is not there is reported
// as a test failure naming it.
std::string with(const std::string& from, const std::string& to) {
  std::string s = kSheet;
  const std::size_t at = s.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no " << from;
  s.replace(at, from.size(), to);
  return s;
}

// UTF-8 or UTF-16 (little-endian, with its byte-order mark) of a text.
std::string utf16le(const std::string& utf8) {
  // The output starts with the little-endian byte-order mark, then each code point is written as
  // two bytes, low byte first.
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned cp = c;
    std::size_t n = 1;
    // A lead byte of 0xE0 or above is taken as a three-byte sequence, 0xC0 or above as two bytes,
    // and anything lower as one ASCII byte.
    if (c >= 0xE0) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0) {
      // Worked example: C3 9C gives ((0x03) << 6) | 0x1C = 0xDC, written as DC 00.
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
    i += n;
  }
  return out;
}

// A sheet saved with a byte-order mark, or as UTF-16 by an editor of
// Windows, is the same sheet.
TEST(ImportSheet, ByteOrderMarkAndUtf16ReadAsTheSameSheet) {
  // The title gains a two-byte UTF-8 letter, so the UTF-16 path must convert a code point above
  // ASCII, not just widen bytes.
  const std::string text = with("title = \"CU series\"", "title = \"CU series \xC3\x9C\"");
  const import::Sheet plain = import::read_sheet(text, "s.toml");
  for (const std::string& saved : {"\xEF\xBB\xBF" + text, utf16le(text)}) {
    const import::Sheet s = import::read_sheet(saved, "s.toml");
    EXPECT_EQ(s.title, plain.title);
    ASSERT_EQ(s.tests.size(), plain.tests.size());
    EXPECT_EQ(s.tests[0].diameter_mm, plain.tests[0].diameter_mm);
    // Line numbers must match too: neither the mark nor the two-byte units may shift the counted
    // lines.
    EXPECT_EQ(s.tests[0].line, plain.tests[0].line);
  }
}

class ImportSheetSlip : public testing::TestWithParam<SheetSlip> {};

TEST_P(ImportSheetSlip, IsRefusedWithItsLine) {
  try {
    import::read_sheet(GetParam().text, "s.toml");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& e) {
    // The whole message is compared, so file, line, column and wording are all fixed.
    EXPECT_EQ(e.what(), GetParam().message);
  }
}

// Columns are 1-based positions of the offending token. "height_mm = " is 12 characters, so its
// value starts at column 13. A missing or conditional key is reported at its table's header, 3:1.
// A duplicate key is refused by the TOML parser with the parser's own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportSheetSlip,
    testing::Values(
        SheetSlip{with("diameter_mm = 38", "diametre_mm = 38"), "s.toml:5:1: error: [[test]] 1: unknown key diametre_mm"},
        SheetSlip{with("height_mm = 76.0\n", ""), "s.toml:3:1: error: [[test]] 1: height_mm is required"},
        SheetSlip{with("height_mm = 76.0", "height_mm = \"76\""),
                  "s.toml:6:13: error: [[test]] 1: height_mm must be a number, not a text"},
        SheetSlip{with("readings = \"t1.csv\"", "readings = 1"),
                  "s.toml:4:12: error: [[test]] 1: readings must be a text in quotes, not a number"},
        SheetSlip{with("height_mm = 76.0", "height_mm = 0"), "s.toml:6:13: error: [[test]] 1: height_mm must be from 1 to 2000"},
        SheetSlip{with("back_pressure_kpa = 300", "back_pressure_kpa = -5"),
                  "s.toml:11:21: error: [[test]] 1: back_pressure_kpa must be from 0 to 100000"},
        SheetSlip{with("back_pressure_kpa = 300", "back_pressure_kpa = 300\nside_drains = \"spiral\""),
                  "s.toml:12:15: error: [[test]] 1: side_drains is \"spiral\": write \"none\" or \"filter paper\""},
        SheetSlip{with("back_pressure_kpa = 300", "back_pressure_kpa = 300\nmembrane_thickness_mm = 0.3"),
                  "s.toml:3:1: error: [[test]] 1: membrane_modulus_kpa is required with a membrane thickness above 0"},
        SheetSlip{with("back_pressure_kpa = 300", "back_pressure_kpa = 300\ntitle = \"A\\nB\""),
                  "s.toml:12:9: error: [[test]] 1: title holds a control character (a NUL, a line feed, a tab, an escape such as "
                  "\\u0007): only printable text goes into the data file"},
        SheetSlip{with("title = \"CU series\"", "title = \"" + std::string(81, 'X') + "\""),
                  "s.toml:1:9: error: title is 81 bytes long: a title line of the data file holds 80 (a letter such as "
                  "\u00dc takes two)"},
        SheetSlip{with("title = \"CU series\"", "titel = \"CU series\""),
                  "s.toml:1:1: error: unknown key titel (the top level holds title, [channels] and the [[test]] tables)"},
        SheetSlip{with("[[test]]", "[channels]\n\"T\" = \"time [s]\"\n\"t \" = \"time [min]\"\n[[test]]"),
                  "s.toml:5:1: error: [channels] \"t \": the heading of [channels] \"T\" (line 4) again; headings are "
                  "matched in either case"},
        SheetSlip{with("[[test]]", "[test]"), "s.toml:3:1: error: test must be written as [[test]] tables, one per test"},
        SheetSlip{"title = \"x\"\n", "s.toml:1:1: error: no [[test]] table: each test is one [[test]] table with its readings"},
        SheetSlip{with("mass_g = 168.1", "mass_g = 168.1 g"),
                  "s.toml:7: error: not a test sheet: mass_g: only a # comment may follow the value"},
        SheetSlip{with("mass_g = 168.1", "mass_g = 168.1\r'"), "s.toml:7: error: not a test sheet: a carriage return inside a line"},
        SheetSlip{with("[[test]]", "[[test]"), "s.toml:3: error: not a test sheet: a table header is a name in double brackets, "
                                               "such as [[test]]"},
        SheetSlip{with("mass_g = 168.1", "mass_g = 168.1\nmass_g = 170"),
                  "s.toml:8:10: error: not a TOML file: Error while parsing key-value pair: cannot redefine existing "
                  "floating-point 'mass_g'"}));

// Each quantity at both edges of its range: refused just outside them, read
// into its own field at them (docs/evaluate.md, "Limits").
TEST(ImportSheet, EachQuantityHasItsRange) {
  using T = import::SheetTest;
  // key names the quantity; outside holds one value below and one above the range; refusal is the
  // message tail after the key; inside holds the two edge values that must be read unchanged.
  struct Case {
    const char* key;
    const char* outside[2];  // below and above
    const char* refusal;
    const char* inside[2];   // the edges
    // Pulls the parsed field from the test; optional fields are dereferenced, because a key that
    // was given must be present.
    double (*read)(const T&);
  };
  const Case cases[] = {
      {"diameter_mm", {"0.99", "1000.5"}, " must be from 1 to 1000", {"1", "1000"}, [](const T& t) { return t.diameter_mm; }},
      {"height_mm", {"-1", "2001"}, " must be from 1 to 2000", {"1", "2000"}, [](const T& t) { return t.height_mm; }},
      {"mass_g", {"0", "1e308"}, " must be from 0.1 to 10000000", {"0.1", "1e7"}, [](const T& t) { return t.mass_g; }},
      {"particle_density_mg_m3", {"0.5", "11"}, " must be from 1 to 10", {"1", "10"},
       [](const T& t) { return t.particle_density_mg_m3; }},
      {"water_content_pct", {"-0.5", "2001"}, " must be from 0 to 2000", {"0", "2000"},
       [](const T& t) { return t.water_content_pct; }},
      {"final_water_content_pct", {"-0.5", "2001"}, " must be from 0 to 2000", {"0", "2000"},
       [](const T& t) { return *t.final_water_content_pct; }},
      {"cell_pressure_kpa", {"-0.5", "100001"}, " must be from 0 to 100000", {"0", "100000"},
       [](const T& t) { return t.cell_pressure_kpa; }},
      {"back_pressure_kpa", {"-0.5", "1e308"}, " must be from 0 to 100000", {"0", "100000"},
       [](const T& t) { return t.back_pressure_kpa; }},
      {"membrane_thickness_mm", {"-0.5", "11"}, " must be from 0 to 10", {"0", "10"},
       [](const T& t) { return *t.membrane_thickness_mm; }},
      {"membrane_modulus_kpa", {"-0.5", "1.5e7"}, " must be from 0 to 10000000", {"0", "1e7"},
       [](const T& t) { return *t.membrane_modulus_kpa; }},
      {"consolidation_volume_change_cm3", {"-1.5e7", "1.5e7"}, " must be from -10000000 to 10000000", {"-0.5", "1e7"},
       [](const T& t) { return t.consolidation_volume_change_cm3; }},
      {"consolidation_height_change_mm", {"-2001", "2001"}, " must be from -2000 to 2000", {"-0.5", "2000"},
       [](const T& t) { return *t.consolidation_height_change_mm; }},
  };
  // The sheet with `key = value` on the line after the readings (the
  // test's own line of the key removed), and a membrane's modulus at its
  // end, which a membrane's thickness needs.
  auto sheet = [](const std::string& key, const std::string& value) {
    std::string s = kSheet;
    // A modulus is appended whenever it is not the key under test, because a membrane thickness
    // above 0 is refused without one.
    if (key != "membrane_modulus_kpa") s += "membrane_modulus_kpa = 1400\n";
    // Removes kSheet's own line for the key, newline included, so the key is defined only once;
    // for example, "mass_g = 168.1\n" goes.
    if (const std::size_t at = s.find("\n" + key + " = "); at != std::string::npos) {
      s.erase(at + 1, s.find('\n', at + 1) - at);
    }
    s.insert(s.find('\n', s.find("readings")) + 1, key + " = " + value + "\n");
    return s;
  };
  for (const Case& c : cases) {
    // Names the key in every failure raised inside the loop.
    SCOPED_TRACE(c.key);
    for (const char* outside : c.outside) {
      try {
        import::read_sheet(sheet(c.key, outside), "s.toml");
        ADD_FAILURE() << "accepted " << outside;
      } catch (const InputError& e) {
        // Both the value below and the value above the range get the same message.
        EXPECT_EQ(e.what(), "s.toml:5:" + std::to_string(std::strlen(c.key) + 4) + ": error: [[test]] 1: " + c.key +
                                c.refusal);
      }
    }
    for (const char* inside : c.inside) {
      const import::Sheet s = import::read_sheet(sheet(c.key, inside), "s.toml");
      // The edge must be read exactly as stod reads its text, with no clamping or rounding.
      EXPECT_EQ(c.read(s.tests.at(0)), std::stod(inside));
    }
  }
}

// ------------------------------------------------------------ the export

// Readings of a test as known SI values: time (min), axial displacement
// (mm), load (kN), cell, pore pressure (kPa), volume change (cm3).
struct Row {
  // t is time in min, s axial displacement in mm, f load in kN, cell and u pressures in kPa, and v
  // volume change in cm3.
  double t, s, f, cell, u, v;
};

// Produces 41 readings, with axial strain from 0 to 12 % in steps of 0.3 %.
std::vector<Row> known_rows(double cell, double back, bool drained) {
  std::vector<Row> rows;
  for (int i = 0; i <= 40; ++i) {
    const double e = 0.3 * i;  // % axial strain
    const double x = e / 6;
    // x e^(1-x) peaks at x = 1, so q rises to 150 kPa at 6 % strain and falls after it.
    const double q = 150 * std::sqrt(x * std::exp(1 - x));  // kPa, peak at 6 %
    // Undrained pore pressure rises with 0.6 q up to the peak, then follows q down; drained
    // readings stay at the back pressure.
    const double u = drained ? back : back + 0.6 * q * std::min(1.0, x);
    // Drained volume change falls first, then rises: at 10 % it is -0.8 + 0.4 = -0.4 cm3.
    // Undrained readings hold 0.
    const double v = drained ? -0.08 * e + 0.004 * e * e : 0;
    const double area = 11.1 / (1 - e / 100) * (1 + v / 84.0);  // cm2, near the specimen's
    // Readings are 2.5 min apart. Displacement is 0.04 mm plus 0.75 mm per percent. Load in kN is
    // q times area in cm2 times 1e-4: at the undrained peak, 150 × 11.1 / 0.94 × 1e-4 ≈ 0.177 kN.
    rows.push_back({2.5 * i, 0.04 + e * 0.75, q * area / 10 / 1000, cell, u, v});
  }
  return rows;
}

std::string comma_export(const std::vector<Row>& rows, bool pore, bool volume) {
  std::string s = "# logger 7\nstation: 2\ntime_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa";
  s += pore ? ",pore_pressure_kpa" : "";
  s += volume ? ",volume_change_cm3" : "";
  s += "\n";
  char b[256];
  for (const Row& r : rows) {
    std::snprintf(b, sizeof b, "%.4f,%.5f,%.7f,%.3f", r.t, r.s, r.f, r.cell);
    s += b;
    // The comma expression fills b first, then appends it.
    if (pore) s += (std::snprintf(b, sizeof b, ",%.4f", r.u), b);
    if (volume) s += (std::snprintf(b, sizeof b, ",%.5f", r.v), b);
    s += "\n";
  }
  return s;
}

TEST(ImportExport, EveryDialectGivesTheSameReadings) {
  const std::vector<Row> rows = known_rows(500, 300, false);
  // The plain comma export is the reference; every other dialect must give the same values within
  // the digits it prints.
  const import::LoggerExport want = import::read_export(comma_export(rows, true, true), "a.csv");
  ASSERT_EQ(want.time_min.size(), rows.size());
  EXPECT_EQ(want.delimiter, ',');
  EXPECT_EQ(want.line[0], 4);
  // Semicolons, decimal commas, seconds, newtons, CR LF, Windows-1252 bytes
  // in an ignored column's heading; tabs, hours, megapascals, mm3.
  std::string semi = "Project: harbour\r\n\r\n\"Time [s]\";Axial displacement [mm];Axial load [N];Cell pressure [kPa];"
                     "Pore pressure [kPa];Volume change [ml];Temperature [\xB0" "C]\r\n";
  // Heading words vary in case, spacing and brackets; the units are hours, MPa and mm3.
  std::string tab = "Logger\tTriax-2\nTime (h)\tAxial Displacement (mm)\tAxial_load [kN]\tCELL PRESSURE [MPa]\t"
                    "pore pressure [MPa]\tVolume change [mm\xC2\xB3]\n";
  char b[512];
  for (const Row& r : rows) {
    // Seconds and newtons: time × 60 and load × 1000. The constant 20.1 fills the ignored
    // Temperature column.
    std::snprintf(b, sizeof b, "%.3f;%.5f;%.5f;%.3f;%.4f;%.5f;20.1\r\n", r.t * 60, r.s, r.f * 1000, r.cell, r.u, r.v);
    std::string line = b;
    // Every point becomes a decimal comma, including the temperature's, while the cells stay split
    // by semicolons.
    for (char& c : line) c = c == '.' ? ',' : c;
    semi += line;
    // Hours are time / 60, MPa are kPa / 1000, and mm3 are cm3 × 1000.
    std::snprintf(b, sizeof b, "%.9f\t%.5f\t%.7f\t%.6f\t%.7f\t%.2f\n", r.t / 60, r.s, r.f, r.cell / 1000, r.u / 1000,
                  r.v * 1000);
    tab += b;
  }
  // The same tabbed export saved as UTF-16 by a Windows program.
  for (const auto& [text, delim] : {std::pair{semi, ';'}, std::pair{tab, '\t'}, std::pair{utf16le(tab), '\t'}}) {
    const import::LoggerExport got = import::read_export(text, "b.csv");
    EXPECT_EQ(got.delimiter, delim);
    ASSERT_EQ(got.time_min.size(), rows.size());
    ASSERT_TRUE(got.pore_kpa && got.volume_cm3);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The tolerances follow the digits each dialect prints; hours with nine decimals come back
      // to within 1e-4 min.
      EXPECT_NEAR(got.time_min[i], want.time_min[i], 1e-4);
      EXPECT_NEAR(got.displacement_mm[i], want.displacement_mm[i], 1e-9);
      EXPECT_NEAR(got.load_kn[i], want.load_kn[i], 1e-7);
      EXPECT_NEAR(got.cell_kpa[i], want.cell_kpa[i], 1e-3);
      EXPECT_NEAR((*got.pore_kpa)[i], (*want.pore_kpa)[i], 1e-4);
      EXPECT_NEAR((*got.volume_cm3)[i], (*want.volume_cm3)[i], 1e-5);
    }
  }
}

struct ExportSlip {
  std::string text;
  std::string message;
};

class ImportExportSlip : public testing::TestWithParam<ExportSlip> {};

TEST_P(ImportExportSlip, IsRefusedWithFileLineAndColumn) {
  try {
    import::read_export(GetParam().text, "r.csv");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& e) {
    // The whole message must match, including file, line and column.
    EXPECT_EQ(e.what(), GetParam().message);
  }
}

// The four channels without which an export is refused, with no pore pressure or volume column.
const std::string kHead = "time_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa\n";

// Columns count bytes within the line: "1,0.1," is 6 bytes, so the bad load cell starts at column
// 7. kHead without its newline is 63 bytes, so a fifth heading starts at column 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportExportSlip,
    testing::Values(
        ExportSlip{"# x\ntime_min,axial_load_kn,cell_pressure_kpa\n0,0,100\n",
                   "r.csv:2: error: no column for the axial displacement (axial_displacement_mm or \"Axial displacement "
                   "[mm]\")"},
        ExportSlip{"Time [s],Axial displacement [in],Axial load [kN],Cell pressure [kPa]\n",
                   "r.csv:1:10: error: column 2 \"Axial displacement [in]\": unit in is not one of the units of the axial "
                   "displacement: axial_displacement_mm or \"Axial displacement [mm]\""},
        ExportSlip{"Time,Axial displacement [mm],Axial load [kN],Cell pressure [kPa]\n",
                   "r.csv:1:1: error: column 1 \"Time\": no unit one of the units of the time: time_min or \"Time "
                   "[ms|s|min|h]\""},
        ExportSlip{kHead + "0,0,0,100\n1,0.1,0.01x,100\n",
                   "r.csv:3:7: error: column 3 (axial_load_kn): \"0.01x\" is not a number"},
        ExportSlip{kHead + "0,0,0,100\n1,0.1,,100\n", "r.csv:3:7: error: column 3 (axial_load_kn): \"\" is not a number"},
        ExportSlip{kHead + "0,0,0,100\n1,0.1\n", "r.csv:3: error: the row has 2 columns, the header 4 or more"},
        ExportSlip{kHead + "5,0,0,100\n4,0.1,0.01,100\n",
                   "r.csv:3:1: error: column 1 (time_min): the time goes back from the reading before; the readings must be "
                   "in the order they were taken"},
        ExportSlip{kHead + "0,0,nan,100\n", "r.csv:2:5: error: column 3 (axial_load_kn): \"nan\" is not a number"},
        ExportSlip{kHead, "r.csv: error: no readings below the header row"},
        ExportSlip{"a,b\n1,2\n", "r.csv: error: no header row naming the channels (time, axial displacement, axial load, "
                                 "cell pressure, pore pressure, volume change): is this a logger export? Headings that "
                                 "name no channel are mapped to channels by the sheet's [channels] table"},
        ExportSlip{"time_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa,axial_load_n\n",
                   "r.csv:1:64: error: column 5 \"axial_load_n\": a second column for the axial load (the first is column 3)"},
        // A decimal comma in a comma-separated export: 0,01 kN became two
        // cells and the cell pressure moved one column on.
        ExportSlip{kHead + "0,0,0,100\n1,0,1,0,01,100\n",
                   "r.csv:3:9: error: the row has 6 columns, the header 4: \"01\" in column 5 has no heading (a decimal "
                   "comma in a comma-separated export splits its numbers in two)"}));

// Empty or blank cells after the header's last column are dropped, not counted as extra columns
// and not read as numbers.
TEST(ImportExport, EmptyCellsBeyondTheHeaderHoldNothing) {
  const import::LoggerExport e = import::read_export(kHead + "0,0,0,100,\n1,0.1,0.01,100, \n", "r.csv");
  EXPECT_EQ(e.load_kn, (std::vector<double>{0, 0.01}));
}

// The sheet's channel map must agree with the exports it maps: a heading no
// export has, two entries for one heading, a unit the heading contradicts.
TEST(ImportExport, ChannelMapAgreesWithTheExports) {
  const std::vector<import::ChannelMap> map{{"Load (kN)", "axial load [N]", 4}};
  try {
    import::read_export("time_min,axial_displacement_mm,Load (kN),cell_pressure_kpa\n0,0,0,100\n", "r.csv",
                        {&map, std::nullopt, std::nullopt});
    ADD_FAILURE() << "a map in N over a heading in kN accepted";
  } catch (const InputError& e) {
    // Column 32 is where "Load (kN)" starts, after the 31 bytes before it.
    EXPECT_STREQ(e.what(), "r.csv:1:32: error: column 3 \"Load (kN)\": the sheet's [channels] (line 4) reads it as "
                           "\"axial load [N]\", in a unit its heading does not give: give the heading's own unit in the map");
  }
  // A heading in parentheses that is no unit of the channel is no contradiction.
  const std::vector<import::ChannelMap> named{{"Pressure (cell)", "cell pressure [kPa]", 4}};
  // "(cell)" names no unit of the cell pressure, so the map's kPa stands.
  EXPECT_EQ(import::read_export("time_min,axial_displacement_mm,axial_load_kn,Pressure (cell)\n0,0,0,100\n", "r.csv",
                                {&named, std::nullopt, std::nullopt})
                .cell_kpa,
            std::vector<double>{100});

  // "Load" matches the export heading "load " despite case and the trailing blank; only the
  // misspelled PWP is refused.
  const std::vector<import::ChannelMap> typo{{"Load", "axial load [kN]", 3}, {"PWP", "pore pressure [kPa]", 5}};
  try {
    import::refuse_unmatched_channels(typo, "s.toml", {"Time", "load ", "PPW"});
    ADD_FAILURE() << "a heading no export has accepted";
  } catch (const InputError& e) {
    // The line is that of the PWP entry, taken from its map record.
    EXPECT_STREQ(e.what(), "s.toml:5: error: [channels] \"PWP\": no export of the sheet has this heading, so the pore "
                           "pressure [kPa] it names would be missing (check its spelling against the export's header row)");
  }
}

// ------------------------------------------------------------ the round trip

struct Known {
  // Defaults: a 38 by 76 mm specimen, 3 cm3 of water out during consolidation, no measured height
  // change (so an isotropic third of the volumetric strain), undrained, and pore pressure
  // exported.
  double d_mm = 38, h_mm = 76, dv_c = -3.0;
  std::optional<double> dh_c;
  double cell = 500, back = 300;
  bool pore = true, volume = false, drained = false;
};

// q = F / A, A = A_c (1 - eps_v) / (1 - eps_a), sigma3' = cell - u, at every
// reading; the reduction must find the same peak.
TEST(ImportRoundTrip, FailurePointIsTheStandardFormulas) {
  // The three variants cover drained with a measured height change and a volume column,
  // unconsolidated total stress with no pore column, and a large specimen.
  Known drained, total, large;
  drained.dh_c = -0.8;  // drained, height change measured
  drained.cell = 400;
  drained.back = 200;
  drained.volume = drained.drained = true;
  total.dv_c = 0;  // unconsolidated, no pore pressure
  total.cell = 150;
  total.back = 0;
  total.pore = false;
  large.d_mm = 100;  // a large specimen
  large.h_mm = 200;
  large.dv_c = -45;
  large.cell = 900;
  large.back = 500;
  const Known cases[] = {Known{}, drained, total, large};  // the first undrained, isotropic consolidation
  e2e::Scratch scratch("import-round-trip");
  for (const Known& k : cases) {
    import::Sheet sheet;
    sheet.title = "round trip";
    import::SheetTest t;
    t.readings = "t.csv";
    t.diameter_mm = k.d_mm;
    t.height_mm = k.h_mm;
    // The mass scales with d² h, so every size has the same density.
    t.mass_g = k.d_mm * k.d_mm * k.h_mm * 1.55e-3;
    t.water_content_pct = 25;
    t.final_water_content_pct = 23;
    t.particle_density_mg_m3 = 2.65;
    t.cell_pressure_kpa = k.cell;
    t.back_pressure_kpa = k.back;
    t.consolidation_volume_change_cm3 = k.dv_c;
    t.consolidation_height_change_mm = k.dh_c;
    sheet.tests.push_back(t);
    std::vector<Row> rows = known_rows(k.cell, k.back, k.drained);
    // Load and volume are scaled by the area ratio and displacement by the height ratio, so every
    // size sees the same strains and stresses as the 38 mm specimen.
    const double scale = (k.d_mm / 38) * (k.d_mm / 38);
    for (Row& r : rows) {
      r.f *= scale;
      r.v *= scale * k.h_mm / 76;
      r.s *= k.h_mm / 76;
    }
    const import::LoggerExport e = import::read_export(comma_export(rows, k.pore, k.volume), "t.csv");
    const import::Composed data = import::compose(sheet, {e}, {"t.csv"});

    results::Results run;
    // Each case writes d.out afresh in the shared scratch folder; removing it first keeps the
    // previous case's report from being taken for this one's.
    std::filesystem::remove(scratch / "d.out");
    e2e::run_kept(scratch, data.text, control::Outputs{}, run);
    // On failure, the start of the composed data file is printed.
    ASSERT_EQ(run.tests().size(), 1u) << data.text.substr(0, 400);
    const results::FailurePoint& got = run.evaluation().at_report_failure[0];

    // The standard formulas at every reading; the peak of q.
    const double a0 = 3.141592653589793 * k.d_mm * k.d_mm / 4;  // mm2
    const double v0 = a0 * k.h_mm / 1000;                        // cm3
    const double eps_vc = -k.dv_c / v0;
    const double eps_ac = k.dh_c ? -*k.dh_c / k.h_mm : eps_vc / 3;
    const double ac = a0 * (1 - eps_vc) / (1 - eps_ac), hc = k.h_mm * (1 - eps_ac), vc = v0 * (1 - eps_vc);
    double best_q = -1, best_s3 = 0;
    std::size_t best = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Strain is counted from the first reading, so the logger's 0.04 mm offset does not enter
      // it.
      const double eps_a = (rows[i].s - rows[0].s) / hc;
      // Without a volume column the specimen is taken as constant in volume during shear.
      const double eps_v = k.volume ? -(rows[i].v - rows[0].v) / vc : 0;
      // kN × 1000 gives N; N over mm2 gives MPa; × 1000 gives kPa.
      const double q = rows[i].f * 1000 / (ac * (1 - eps_v) / (1 - eps_a)) * 1000;  // kPa
      // The strict comparison keeps the first reading of a tie as the peak.
      if (q > best_q) {
        best_q = q;
        // Without pore pressure, sigma3 is the total cell pressure.
        best_s3 = rows[i].cell - (k.pore ? rows[i].u : 0);
        best = i;
      }
    }
    // The reduction numbers readings from 1.
    EXPECT_EQ(got.reading, static_cast<int>(best) + 1);
    // q may differ by 1 % because the data file holds each value only to its field's decimals.
    EXPECT_NEAR(got.q_kpa, best_q, 0.01 * best_q) << "cell " << k.cell;
    EXPECT_NEAR(got.sigma3_eff_kpa, best_s3, 1.0) << "cell " << k.cell;
  }
}

TEST(ImportRoundTrip, ValuesBeyondTheirFieldAreRefusedWithTheExportsLine) {
  import::Sheet sheet = import::read_sheet(kSheet, "s.toml");
  std::string text = kHead + "0,0,0,400\n1,0.1,20000,400\n";
  const import::LoggerExport e = import::read_export(text, "t1.csv");
  try {
    import::compose(sheet, {e}, {"t1.csv"});
    ADD_FAILURE() << "accepted";
  } catch (const InputError& x) {
    EXPECT_EQ(std::string(x.what()),
              "t1.csv:3: error: the axial load, 20000 kN, is beyond what its field of the data file holds");
  }
}

// ------------------------------------------------------------ the command

TEST(ImportCommand, TheBundledSeriesImportsChecksAndRuns) {
  e2e::Scratch s("import-command");
  const std::string sheet = e2e::source_path("examples/logger/sheet.toml");
  const e2e::Outcome imp = s.run("", "import '" + sheet + "' -o cu.dat");
  ASSERT_EQ(imp.status, 0) << imp.err;
  // Three tests with 363 readings in all, from the bundled sheet's exports.
  EXPECT_EQ(imp.out, "velmor3 import: cu.dat written: 3 tests, 363 readings\n");
  // CU-2's measured height and volume change cannot both be held
  // (import_consolidation_test.cpp); nothing else is noted.
  EXPECT_EQ(imp.err.rfind(sheet + ": note: test 2 (", 0), 0u) << imp.err;
  // The note on test 2 is the whole standard error: exactly one line, ending in its only newline.
  EXPECT_EQ(imp.err.find('\n'), imp.err.size() - 1) << imp.err;
  const e2e::Outcome check = s.run("", "check cu.dat");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const e2e::Outcome run = s.run("", "cu.dat cu.out --json cu.json");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string report = e2e::slurp(s / "cu.out");
  // Undefined fits in the report would print as NaN or Infinity, so none may appear.
  EXPECT_EQ(report.find("NaN"), std::string::npos);
  EXPECT_EQ(report.find("Infinity"), std::string::npos);
  // No number too wide for its column: a row of a table holds no asterisk.
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    // Lines starting with a digit or minus sign are table rows; a field too narrow for its number
    // is filled with asterisks.
    if (first != std::string::npos && (std::isdigit(static_cast<unsigned char>(line[first])) || line[first] == '-')) {
      EXPECT_EQ(line.find('*'), std::string::npos) << line;
    }
  }

  // Again into the same file: refused without --overwrite, the file kept.
  const std::string before = e2e::slurp(s / "cu.dat");
  // Without --overwrite an existing output is refused with status 1, and its bytes stay as they
  // were.
  const e2e::Outcome again = s.run("", "import '" + sheet + "' -o cu.dat");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("cu.dat"), std::string::npos) << again.err;
  EXPECT_EQ(e2e::slurp(s / "cu.dat"), before);
  EXPECT_EQ(s.run("", "import '" + sheet + "' -o cu.dat --overwrite").status, 0);
  // With --overwrite the file is rewritten with the same bytes, so import gives the same text each
  // run.
  EXPECT_EQ(e2e::slurp(s / "cu.dat"), before);
}

TEST(ImportCommand, NeverWritesOverTheSheetOrAnExport) {
  e2e::Scratch s("import-inputs");
  e2e::spit(s / "s.toml", kSheet);
  e2e::spit(s / "t1.csv", kHead + "0,0,0,400\n1,0.1,0.05,400\n");
  // The folder is snapshotted before the attempts, so any change to an input, link or new file
  // shows in the comparison at the end.
  const auto files = e2e::snapshot(s.dir());
  // "./t1.csv" names the same export by another spelling and must be refused the same way, even
  // with --overwrite.
  for (const std::string out : {"s.toml", "t1.csv", "./t1.csv"}) {
    const e2e::Outcome o = s.run("", "import s.toml -o " + out + " --overwrite");
    // Naming an input as the output is a usage error, status 2, and differs from the status 1 of a
    // refused overwrite.
    EXPECT_EQ(o.status, 2) << out;
    EXPECT_NE(o.err.find("would replace the"), std::string::npos) << o.err;
  }
  EXPECT_EQ(e2e::snapshot(s.dir()), files);
  const e2e::Outcome missing = s.run("", "import nothere.toml -o d.dat");
  EXPECT_EQ(missing.status, 1);
  // The reason after the colon comes from the system's error text for a missing file.
  EXPECT_EQ(missing.err, "nothere.toml: error: cannot read the test sheet: No such file or directory\n");
  e2e::spit(s / "t1.csv", kHead + "0,0,x,400\n");
  const e2e::Outcome bad = s.run("", "import s.toml -o d.dat");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "t1.csv:2:5: error: column 3 (axial_load_kn): \"x\" is not a number\n");
  // A refused import leaves no partial data file behind.
  EXPECT_FALSE(std::filesystem::exists(s / "d.dat"));
}

}  // namespace
}  // namespace velmor
