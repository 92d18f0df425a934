// The AGS4 writer and the rule checker of the test suite: the checker passes
// the two valid example files and finds each kind of breach; the writer's
// output passes it, and routes, keys and texts come out as the rules want.
#include <gtest/gtest.h>

#include <cmath>

#include "ags/file.hpp"
#include "ags/values.hpp"
#include "ags_checker.hpp"
#include "e2e_support.hpp"
#include "inputs/report_sheet.hpp"
#include "text/ascii.hpp"

namespace velmor::ags {
namespace {
using text::ascii;

const std::map<std::string, check::GroupRules>& rules() {
  static const auto dict =
      check::dictionary(check::parse(e2e::slurp(e2e::source_path("tests/fixtures/ags4-dictionary-rows.ags"))));
  return dict;
}

std::vector<std::string> breaches(const std::string& text) { return check::breaches(check::parse(text), rules()); }

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

TEST(AgsChecker, PassesTheValidExampleFiles) {
  for (const char* f : {"ags4-example-effective-stress.ags", "ags4-example-with-total-stress.ags"}) {
    const auto b = breaches(e2e::slurp(e2e::source_path(std::string("tests/fixtures/") + f)));
    EXPECT_TRUE(b.empty()) << f << ":\n" << joined(b);
  }
}

struct Breach {
  const char* what;
  std::string from, to;  // replaced once in the effective-stress example
  const char* found;     // part of the breach reported
};

class AgsCheckerFinds : public ::testing::TestWithParam<Breach> {};

TEST_P(AgsCheckerFinds, EachKindOfBreach) {
  const Breach& c = GetParam();
  std::string text = e2e::slurp(e2e::source_path("tests/fixtures/ags4-example-effective-stress.ags"));
  const auto at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.what;
  text.replace(at, c.from.size(), c.to);
  const std::string b = joined(breaches(text));
  EXPECT_NE(b.find(c.found), std::string::npos) << c.what << ":\n" << b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgsCheckerFinds,
    ::testing::Values(
        Breach{"LF only", "\"P001\",\"Example triaxial project\"\r\n", "\"P001\",\"Example triaxial project\"\n",
               "line end is not CR LF"},
        Breach{"unquoted", "\"DATA\",\"BH01\"\r\n", "\"DATA\",BH01\r\n", "not quoted"},
        Breach{"inner quote not doubled", "\"Firm grey", "\"Firm \"grey", "not quoted"},
        Breach{"non-ASCII", "Example triaxial", "Exampl\xc3\xa9 triaxial", "outside printable ASCII"},
        Breach{"undeclared unit", "\"DATA\",\"kPa\",\"kiloPascal\"\r\n", "", "unit kPa not in UNIT"},
        Breach{"undeclared type", "\"DATA\",\"PA\",\"Text listed in ABBR Group\"\r\n", "", "type PA not in TYPE"},
        Breach{"code not in ABBR", "\"DATA\",\"SAMP_TYPE\",\"U\",\"Undisturbed sample - open drive\"\r\n", "",
               "SAMP_TYPE code 'U' not in ABBR"},
        Breach{"key text of the parent differs", "\"DATA\",\"BH01\",\"5.00\",\"12\",\"U\",\"BH01-12\",\"1\",\"5.10\",\"1\"",
               "\"DATA\",\"BH01\",\"5.00\",\"12\",\"U\",\"BH01-12\",\"1\",\"5.1\",\"1\"", "no parent row in TREG"},
        Breach{"number format", "\"38.00\",\"76.00\",\"24\",\"1.98\"", "\"38.0\",\"76.00\",\"24\",\"1.98\"",
               "TRET_SDIA value '38.0' not in format 2DP"},
        Breach{"duplicate key", "\"DATA\",\"BH01\",\"5.00\",\"12\",\"U\",\"BH01-12\",\"1\",\"5.10\",\"2\"",
               "\"DATA\",\"BH01\",\"5.00\",\"12\",\"U\",\"BH01-12\",\"1\",\"5.10\",\"1\"", "duplicate key"},
        Breach{"group without rows", "\"DATA\",\"BH01\"\r\n", "", "LOCA (line 47): group without DATA rows"},
        Breach{"second PROJ row", "\"DATA\",\"P001\",\"Example triaxial project\"\r\n",
               "\"DATA\",\"P001\",\"Example triaxial project\"\r\n\"DATA\",\"P002\",\"Another\"\r\n",
               "must have exactly one DATA row"},
        Breach{"headings out of order", "\"HEADING\",\"PROJ_ID\",\"PROJ_NAME\"", "\"HEADING\",\"PROJ_NAME\",\"PROJ_ID\"",
               "out of dictionary order"},
        Breach{"TYPE before UNIT", "\"UNIT\",\"\"\r\n\"TYPE\",\"ID\"\r\n\"DATA\",\"BH01\"",
               "\"TYPE\",\"ID\"\r\n\"UNIT\",\"\"\r\n\"DATA\",\"BH01\"", "not directly under"}));

TestValues effective(int number, int set) {
  TestValues t;
  t.number = number;
  t.set = set;
  t.diameter_mm = 38.1f;
  t.length_mm = 76.2f;
  t.water_initial_pct = 21.04f;
  t.water_final_pct = 19.f;
  t.bulk_density = 1.734f;
  t.dry_density = 1.433f;
  t.cell_kPa = 138.f;
  t.pore_start_kPa = 69.f;
  t.consolidation_kPa = 69.f;
  t.rate_pct_h = 1.52f;
  t.strain_pct = 7.65f;
  t.deviator_kPa = 116.5f;
  t.pore_failure_kPa = 100.6f;
  t.membrane_kPa = 2.6f;
  t.filter_kPa = 9.8f;
  t.cu_kPa = 58.25f;
  return t;
}

Info info() {
  Info i;
  i.project_id = "P1";
  i.project_name = "Road \"north\" \xe2\x80\x93 M\xc3\xbcller";
  i.recipient = "County";
  i.location = "BH07";
  i.sample_ref = "U12";
  i.sample_top = 6.5;
  return i;
}

// The rows of one group, as parsed.
std::vector<std::vector<std::string>> rows_of(const std::string& text, const std::string& group) {
  const check::File f = check::parse(text);
  const check::Table* t = f.table(group);
  return t == nullptr ? std::vector<std::vector<std::string>>{} : t->rows;
}

TEST(AgsWriter, OutputPassesTheChecker) {
  Export e;
  e.tests = {effective(1, 1), effective(2, 1), effective(3, 2)};
  e.tests[2].total_stress = true;  // no pore pressures measured
  e.tests[2].type = "UU";
  e.sets = {{1, 12.4f, 27.46f, "deviator"}, {2, kNone, kNone, "deviator"}};
  const std::string text = file_text(identification(info()), e, "2026-12-12");
  EXPECT_TRUE(breaches(text).empty()) << joined(breaches(text)) << text;
  EXPECT_EQ(rows_of(text, "TRAN")[0][1], "2026-12-12");  // today when INFO gives no date
  // Quotes doubled, text made ASCII.
  EXPECT_NE(text.find("\"Road \"\"north\"\" - Muller\""), std::string::npos) << text;
  const auto treg = rows_of(text, "TREG");
  ASSERT_EQ(treg.size(), 1u);
  EXPECT_EQ(treg[0][5], "1");  // SPEC_REF: the set
  EXPECT_EQ(treg[0][10], "12.4");  // c' to the decimal the test report shows
  EXPECT_EQ(treg[0][11], "27.5");
  EXPECT_EQ(treg[0][12], "Maximum deviator stress");
  const auto tret = rows_of(text, "TRET");
  ASSERT_EQ(tret.size(), 2u);
  const std::vector<std::string> values(tret[0].begin() + 7, tret[0].end());
  // By heading: the columns of a group follow the dictionary.
  const check::File f = check::parse(text);
  const check::Table& t = *f.table("TRET");
  const std::pair<const char*, const char*> want[] = {
      {"TRET_TESN", "1"},    {"TRET_SDIA", "38.10"}, {"TRET_LEN", "76.20"}, {"TRET_IMC", "21.0"},
      {"TRET_FMC", "19.0"},  {"TRET_BDEN", "1.73"},  {"TRET_DDEN", "1.43"}, {"TRET_CONP", "69"},
      {"TRET_CELL", "138"},  {"TRET_PWPI", "69"},    {"TRET_STRR", "1.5"},  {"TRET_STRN", "7.7"},
      {"TRET_DEVF", "117"},  {"TRET_PWPF", "101"},   {"TRET_STV", ""},      {"TRET_MODE", ""},
      {"TRET_REM", ""},      {"TRET_VERT", ""},      {"TRET_VOLM", ""},     {"TRET_MEMB", "3"},
      {"TRET_FILC", "10"},   {"TRET_IVR", ""},       {"TRET_SATR", ""},     {"TRET_CU", "58"}};
  for (const auto& [heading, value] : want) EXPECT_EQ(t.cell(t.rows[0], heading), value) << heading;
  const check::Table& trit = *f.table("TRIT");
  ASSERT_EQ(trit.rows.size(), 1u);
  EXPECT_EQ(trit.cell(trit.rows[0], "TRIT_TESN"), "3");
  EXPECT_EQ(trit.cell(trit.rows[0], "TRIT_RATE"), "0.025");  // % per minute
  EXPECT_EQ(f.table("TRIG")->cell(f.table("TRIG")->rows[0], "TRIG_TYPE"), "UU");
}

// The group is the model's kind of test (where INFO gives a type, the model
// took its kind from it); the code written is INFO's, else that of the kind.
TEST(AgsWriter, KindDecidesTheGroupAndInfoTheCode) {
  Export e;
  e.tests = {effective(1, 1), effective(2, 1), effective(3, 1), effective(4, 1)};
  e.tests[1].total_stress = true;  // typed UU in INFO though it has pore pressures
  e.tests[1].type = "UU";
  e.tests[2].type = "CIDC";  // drained: no c_u, its volume change at failure
  e.tests[2].cu_kPa = kNone;
  e.tests[2].volumetric_pct = 2.564f;
  Info i = info();
  i.tests[2].type = "UU";
  i.tests[2].specimen_ref = "1b";
  i.tests[3].specimen_ref = "1c";
  i.tests[4].type = "CAUC";  // the laboratory's code stands
  i.tests[4].specimen_ref = "1d";
  i.tests[1].description = "Firm brown CLAY";
  const std::string text = file_text(identification(i), e, "2026-12-12");
  EXPECT_TRUE(breaches(text).empty()) << joined(breaches(text));
  const check::File f = check::parse(text);
  const check::Table* tret = f.table("TRET");
  ASSERT_NE(tret, nullptr);
  ASSERT_EQ(tret->rows.size(), 3u);
  EXPECT_EQ(tret->cell(tret->rows[1], "TRET_TESN"), "3");
  EXPECT_EQ(tret->cell(tret->rows[1], "TRET_CU"), "");
  EXPECT_EQ(tret->cell(tret->rows[1], "TRET_STV"), "2.56");
  EXPECT_EQ(tret->cell(tret->rows[0], "TRET_CU"), "58");
  EXPECT_EQ(tret->cell(tret->rows[0], "TRET_STV"), "");
  const auto trit = rows_of(text, "TRIT");
  ASSERT_EQ(trit.size(), 1u);
  EXPECT_EQ(trit[0][5], "1b");
  const auto treg = rows_of(text, "TREG");
  ASSERT_EQ(treg.size(), 3u);
  EXPECT_EQ(treg[0][7], "Firm brown CLAY");
  const check::Table& types = *f.table("TREG");
  EXPECT_EQ(types.cell(types.rows[0], "TREG_TYPE"), "CIUC");
  EXPECT_EQ(types.cell(types.rows[1], "TREG_TYPE"), "CIDC");
  EXPECT_EQ(types.cell(types.rows[2], "TREG_TYPE"), "CAUC");
  EXPECT_EQ(f.table("TRIG")->cell(f.table("TRIG")->rows[0], "TRIG_TYPE"), "UU");
}

// The sheet's record where the dictionary has a heading for it: the
// standard as the test method of every specimen row, the preparation of the
// specimen, the mode of failure of a test (a code of the laboratory, listed
// in ABBR). Date, operator, apparatus and orientation have none.
TEST(AgsWriter, RecordOfTheSheetUnderItsHeadings) {
  Export e;
  e.tests = {effective(1, 1), effective(2, 1), effective(3, 2)};
  e.tests[2].total_stress = true;
  e.tests[2].type = "UU";
  e.method = "BS 1377-8:1990";
  Info i = info();
  i.tests[1].preparation = "trimmed from tube";
  i.tests[1].failure_mode = "shear plane at 58\xC2\xB0";
  i.tests[1].date = "2026-11-03";
  i.tests[1].operator_name = "C. Weber";
  i.tests[3].preparation = "remoulded";
  i.tests[3].failure_mode = "bulging";
  const std::string text = file_text(identification(i), e, "2026-12-12");
  EXPECT_TRUE(breaches(text).empty()) << joined(breaches(text)) << text;
  const check::File f = check::parse(text);
  const check::Table& treg = *f.table("TREG");
  const check::Table& tret = *f.table("TRET");
  const check::Table& trig = *f.table("TRIG");
  const check::Table& trit = *f.table("TRIT");
  EXPECT_EQ(treg.cell(treg.rows[0], "TREG_METH"), "BS 1377-8:1990");
  EXPECT_EQ(treg.cell(treg.rows[0], "SPEC_PREP"), "trimmed from tube");  // test 2 of the set gives none
  EXPECT_EQ(tret.cell(tret.rows[0], "TRET_MODE"), "shear plane at 58deg");
  EXPECT_EQ(tret.cell(tret.rows[1], "TRET_MODE"), "");
  EXPECT_EQ(trig.cell(trig.rows[0], "TRIG_METH"), "BS 1377-8:1990");
  EXPECT_EQ(trig.cell(trig.rows[0], "SPEC_PREP"), "remoulded");
  EXPECT_EQ(trit.cell(trit.rows[0], "TRIT_MODE"), "bulging");
  EXPECT_NE(text.find("\"DATA\",\"TRET_MODE\",\"shear plane at 58deg\",\"Code of the laboratory\""),
            std::string::npos);
  for (const char* not_carried : {"2026-11-03", "Weber"}) EXPECT_EQ(text.find(not_carried), std::string::npos);
  // Two preparations under one specimen row cannot both be written.
  i.tests[2].preparation = "undisturbed";
  try {
    file_text(identification(i), e, "2026-12-12");
    ADD_FAILURE() << "two preparations under specimen 1";
  } catch (const InputError& x) {
    EXPECT_EQ(x.diagnostic().text,
                 "test 2: specimen 1 of sample U12 at BH07 would have two specimen preparations; give the test its "
                 "own specimen_ref in [test.2]");
  }
}

TEST(AgsWriter, RefusesWhatCannotBeWrittenConsistently) {
  Export e;
  e.tests = {effective(1, 1), effective(2, 2)};
  Info i = info();
  i.tests[2].specimen_ref = "1";  // set 2 under the specimen of set 1
  EXPECT_THROW(
      {
        try {
          file_text(identification(i), e, "2026-12-12");
        } catch (const InputError& x) {
          EXPECT_EQ(x.diagnostic().text,
                       "test 2: specimen 1 of sample U12 at BH07 would have data sets 1 and 2; give the test its "
                       "own specimen_ref in [test.2]");
          throw;
        }
      },
      InputError);
  Info j = info();
  j.tests[7].description = "x";
  EXPECT_THROW(file_text(identification(j), e, "2026-12-12"), InputError);  // the run has no test 7
  Info k = info();
  k.tests[2].type = "CIDC";
  k.tests[2].specimen_ref = "1";
  Export same;
  same.tests = {effective(1, 1), effective(2, 1)};
  EXPECT_THROW(file_text(identification(k), same, "2026-12-12"), InputError);  // CIUC and CIDC under one specimen
  EXPECT_THROW(file_text(identification(info()), Export{}, "2026-12-12"), InputError);
}

// A value every file needs that the identification lacks is refused by its
// heading and the sheet's key, before any row is made.
TEST(AgsWriter, RefusesAMissingRequiredValue) {
  struct Case {
    void (*clear)(Info&);
    const char* text;
  };
  const Case cases[] = {
      {[](Info& i) { i.project_id.clear(); }, "PROJ_ID: [project] id is required"},
      {[](Info& i) { i.recipient.clear(); }, "TRAN_RECV: [transfer] recipient is required"},
      {[](Info& i) { i.location.clear(); }, "LOCA_ID: [location] id is required"},
      {[](Info& i) { i.sample_ref.clear(); }, "SAMP_REF: [sample] ref is required"},
      {[](Info& i) { i.sample_top.reset(); }, "SAMP_TOP: [sample] top is required"},
      {[](Info& i) { i.sample_type.clear(); }, "SAMP_TYPE: [sample] type is required"},
  };
  Export e;
  e.tests = {effective(1, 1)};
  for (const Case& c : cases) {
    Info i = info();
    c.clear(i);
    try {
      file_text(identification(i), e, "2026-12-12");
      ADD_FAILURE() << c.text;
    } catch (const InputError& x) {
      EXPECT_EQ(x.diagnostic().text, c.text);
    }
  }
}

// One specimen row has one type: a data set of CU and CD tests under the
// default key gives each type its own key, a set of one type keeps its
// number, and a key INFO gives is written as given.
TEST(AgsWriter, EachTypeOfADataSetGetsItsOwnDefaultKey) {
  Export e;
  e.tests = {effective(1, 1), effective(2, 1), effective(3, 1), effective(4, 2), effective(5, 1)};
  e.tests[2].type = "CIDC";
  e.tests[2].cu_kPa = kNone;
  e.tests[4].type = "CIDC";
  e.sets = {{1, 12.4f, 27.46f, "deviator"}, {2, kNone, kNone, "deviator"}};
  Info i = info();
  i.tests[5].specimen_ref = "D";
  const std::string text = file_text(identification(i), e, "2026-12-12");
  EXPECT_TRUE(breaches(text).empty()) << joined(breaches(text)) << text;
  const check::File f = check::parse(text);
  const check::Table& treg = *f.table("TREG");
  ASSERT_EQ(treg.rows.size(), 4u);
  const std::pair<const char*, const char*> rows[] = {{"1-CIUC", "CIUC"}, {"1-CIDC", "CIDC"}, {"2", "CIUC"},
                                                      {"D", "CIDC"}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(treg.cell(treg.rows[k], "SPEC_REF"), rows[k].first) << k;
    EXPECT_EQ(treg.cell(treg.rows[k], "TREG_TYPE"), rows[k].second) << k;
  }
  // Both rows of set 1 carry its c' and phi'.
  EXPECT_EQ(treg.cell(treg.rows[1], "TREG_PHI"), "27.5");
  const check::Table& tret = *f.table("TRET");
  const char* keys[] = {"1-CIUC", "1-CIUC", "1-CIDC", "2", "D"};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(tret.cell(tret.rows[k], "SPEC_REF"), keys[k]) << k;
}

TEST(AgsWriter, ValuesThatAreNotFiniteAreEmptyFields) {
  Export e;
  e.tests = {effective(1, 1)};
  e.tests[0].deviator_kPa = std::numeric_limits<float>::infinity();
  const std::string text = file_text(identification(info()), e, "2026-12-12");
  EXPECT_TRUE(breaches(text).empty()) << joined(breaches(text));
  const check::File f = check::parse(text);
  EXPECT_EQ(f.table("TRET")->cell(f.table("TRET")->rows[0], "TRET_DEVF"), "");
  EXPECT_EQ(f.table("TREG")->cell(f.table("TREG")->rows[0], "TREG_PHI"), "");  // no fit of the set
}

TEST(AgsText, AsciiOnly) {
  EXPECT_EQ(ascii("M\xc3\xbcller \xe2\x80\x93 \xc3\x98 38 mm"), "Muller - O 38 mm");
  EXPECT_EQ(ascii("\xcf\x86\xe2\x80\xb2 = 30\xc2\xb0"), "phi' = 30deg");
  EXPECT_EQ(ascii("a\tb\r\nc"), "a b  c");
  EXPECT_EQ(ascii("\xe6\x9d\xb1 \xff end \xc3"), "? ? end ?");  // unknown, invalid, cut short
}

}  // namespace
}  // namespace velmor::ags
