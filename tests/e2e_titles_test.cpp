// A first title line in whatever bytes an older laboratory computer wrote:
// the report keeps the bytes, every other output holds the decoded text and
// is read back by a real parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "text/decode.hpp"
#include "text/escape.hpp"

namespace velmor::e2e {
namespace {

using namespace std::string_literals;
using nlohmann::json;
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct TitleCase {
  const char* name;
  std::string bytes;      // the first title line of test 1
  std::string option;     // --encoding, or empty
  std::string encoding;   // as the JSON document names it
  std::string decoded;    // the title in the JSON document
  std::vector<std::size_t> bad;  // undecodable byte positions in the line
};

const std::string kUtf8 = "PRÜFUNG 3 - TON, 20°C";

const TitleCase kCases[] = {
    {"cp1252_detected", "PR\xDC" "FUNG 3 - TON, 20\xB0" "C", "", "windows-1252", kUtf8, {}},
    {"latin1_named", "PR\xDC" "FUNG 3 - TON, 20\xB0" "C", "latin1", "latin1", kUtf8, {}},
    {"cp437_named", "PR\x9A" "FUNG 3 - TON, 20\xF8" "C", "cp437", "cp437", kUtf8, {}},
    {"cp850_named", "PR\x9A" "FUNG 3 - TON, 20\xF8" "C", "cp850", "cp850", kUtf8, {}},
    {"utf8_detected", kUtf8, "", "utf-8", kUtf8, {}},
    {"invalid_utf8_named", "TON \xC3(\xFF)", "utf-8", "utf-8", "TON " + R + "(" + R + ")", {5, 7}},
    {"cp1252_hole", "TON \x81 SILT", "", "windows-1252", "TON " + R + " SILT", {5}},
    {"nul_in_line", "TON\0SILT"s, "", "utf-8", "TON\0SILT"s, {}},
    {"byte_26_in_line", "TON\x1ASILT", "", "utf-8", "TON\x1ASILT", {}},
    {"markup", "SAND & <GRAVEL> \"A\" 'B'", "", "utf-8", "SAND & <GRAVEL> \"A\" 'B'", {}},
    {"eighty_non_ascii", std::string(80, '\xE9'), "cp1252", "cp1252", [] {
       std::string s;
       for (int i = 0; i < 80; ++i) s += "é";
       return s;
     }(), {}},
};

// The text as the XML outputs show it: control characters replaced.
std::string visible(const std::string& s) {
  std::string o;
  for (char c : s) o += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? R : std::string(1, c);
  return o;
}

// Valid UTF-8 with no control character that XML forbids.
void expect_clean_xml_bytes(const std::string& text, const std::string& what) {
  EXPECT_EQ(text::utf8_valid(text), text) << what;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    ASSERT_FALSE(b < 0x20 && c != '\t' && c != '\n' && c != '\r') << what << " holds byte " << int(b);
  }
}

class E2eTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(E2eTitles, EveryOutputHoldsTheDecodedTitleAndTheReportTheBytes) {
  const TitleCase& c = GetParam();
  std::string data = slurp(fixture_path("short-form"));
  const std::size_t line3 = data.find('\n', data.find('\n') + 1) + 1;
  data.replace(line3, data.find('\n', line3) - line3, c.bytes);

  Scratch plain(std::string("titles-plain-") + c.name);
  spit(plain / "t.dat", data);
  ASSERT_EQ(plain.run("", "t.dat t.out").status, 0);
  Scratch s(std::string("titles-") + c.name);
  spit(s / "t.dat", data);
  const std::string encoding = c.option.empty() ? "" : " --encoding " + c.option;
  const Outcome o = s.run("", "t.dat t.out --json r.json --csv csv --plots plots --html page.html" + encoding);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string report = slurp(s / "t.out");
  EXPECT_EQ(report, slurp(plain / "t.out"));
  EXPECT_NE(report.find(c.bytes), std::string::npos);  // the bytes as read

  const json doc = json::parse(slurp(s / "r.json"));
  EXPECT_EQ(doc["encoding"], c.encoding);
  EXPECT_EQ(doc["tests"][0]["titles"][0].get<std::string>(), c.decoded);
  json problems = json::array();
  if (!c.bad.empty()) problems.push_back({{"test", 1}, {"title_line", 1}, {"columns", c.bad}});
  EXPECT_EQ(doc["decoding_problems"], problems);

  const std::string tests_csv = slurp(s / "csv/tests.csv");
  EXPECT_EQ(tests_csv.rfind("\xEF\xBB\xBFtest,title,", 0), 0u);
  EXPECT_EQ(text::utf8_valid(tests_csv), tests_csv);

  const std::string shown = "Test 1: " + visible(c.decoded);
  for (const char* svg : {"test-01-deviator.svg", "set-1-paths-st.svg", "set-1-mohr.svg"}) {
    const std::string text = slurp(s / "plots" / svg);
    expect_clean_xml_bytes(text, svg);
    tinyxml2::XMLDocument doc_svg;
    ASSERT_EQ(doc_svg.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << svg << doc_svg.ErrorStr();
  }
  tinyxml2::XMLDocument deviator;
  ASSERT_EQ(deviator.LoadFile((s / "plots/test-01-deviator.svg").c_str()), tinyxml2::XML_SUCCESS);
  EXPECT_EQ(std::string(deviator.RootElement()->FirstChildElement("text")->GetText()), shown);

  const std::string html = slurp(s / "page.html");
  expect_clean_xml_bytes(html, "page.html");
  tinyxml2::XMLDocument page;
  const std::string root = html.substr(html.find("<html"));
  ASSERT_EQ(page.Parse(root.c_str(), root.size()), tinyxml2::XML_SUCCESS) << page.ErrorStr();
  // The summary of the tests, after the identification of the sheet.
  const tinyxml2::XMLElement* summary = page.RootElement()->FirstChildElement("body")->FirstChildElement("table");
  while (summary != nullptr && !summary->Attribute("class", "summary")) summary = summary->NextSiblingElement("table");
  ASSERT_NE(summary, nullptr);
  const tinyxml2::XMLElement* row = summary->FirstChildElement("tr");
  const tinyxml2::XMLElement* title = row->NextSiblingElement("tr")->FirstChildElement("td")->NextSiblingElement("td");
  EXPECT_EQ(std::string(title->GetText()), visible(c.decoded));
  // The page says where bytes could not be decoded.
  EXPECT_EQ(html.find("could not be decoded are shown as " + R + " in test 1 title line 1.") != std::string::npos,
            !c.bad.empty());
  // The report in the page is decoded the same way.
  EXPECT_NE(html.find(text::xml_text(c.decoded).substr(0, 8)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Titles, E2eTitles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TitleCase>& p) { return std::string(p.param.name); });

// A name iconv does not know, and code pages in which the file's digits,
// letters and blanks are not ASCII (two- and four-byte units, EBCDIC, UTF-7's
// '+'), are slips of the command line: nothing is written.
TEST(E2eEncoding, NamesThatCannotBeTheFilesAreUsageErrors) {
  Scratch s("encoding-refused");
  std::filesystem::copy_file(fixture_path("short-form"), s / "t.dat");
  const std::string not_ascii = "' cannot be that of a data file: its digits, letters and blanks are not those of ASCII";
  const std::pair<const char*, std::string> cases[] = {
      {"no-such-page", "velmor3: --encoding: unknown encoding 'no-such-page' (iconv -l lists the known names)"},
      {"''", "velmor3: --encoding: unknown encoding '' (iconv -l lists the known names)"},
      {"UTF-16", "velmor3: --encoding: encoding 'UTF-16" + not_ascii},
      {"UTF-32LE", "velmor3: --encoding: encoding 'UTF-32LE" + not_ascii},
      {"CP037", "velmor3: --encoding: encoding 'CP037" + not_ascii},
      {"UTF-7", "velmor3: --encoding: encoding 'UTF-7" + not_ascii},
  };
  for (const auto& [name, message] : cases) {
    for (const std::string cmd : {"", "batch --json "}) {
      const Outcome o = s.run("", cmd + "t.dat " + (cmd.empty() ? "t.out --json r.json" : "") + " --encoding " + name);
      EXPECT_EQ(o.status, 2) << name;
      EXPECT_EQ(o.err.rfind(message, 0), 0u) << o.err;
      EXPECT_FALSE(std::filesystem::exists(s / "t.out")) << name;
    }
  }
  // One-byte code pages and a national variant that shows \ as a yen sign.
  for (const char* name : {"cp437", "cp850", "latin1", "cp1252", "SHIFT_JIS", "utf8"}) {
    EXPECT_TRUE(text::ascii_compatible(name)) << name;
  }
}

}  // namespace
}  // namespace velmor::e2e
