// Results for other tools: the JSON document, the CSV tables, the pictures and
// the HTML page agree with the report, and the report is the same with or
// without them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "ags_checker.hpp"
#include "e2e_support.hpp"
#include "text/escape.hpp"

namespace velmor::e2e {
namespace {

using nlohmann::json;

// RFC 4180 records: quoted fields with doubled quotes, CR LF line ends.
using Table = std::vector<std::vector<std::string>>;
Table read_csv(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  Table rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  if (!field.empty() || !row.empty()) ADD_FAILURE() << "last record without CR LF";
  return rows;
}

double quantity(const json& test, const char* block, const std::string& name) {
  for (const json& q : test[block]) {
    if (q["name"] == name) return q["value"].get<double>();
  }
  ADD_FAILURE() << name;
  return 0;
}

class E2eResults : public ::testing::TestWithParam<const char*> {};

TEST_P(E2eResults, JsonAndCsvAgreeWithTheReport) {
  const std::string name = GetParam();
  Scratch s("results-" + name);
  std::filesystem::copy_file(fixture_path(name), s / (name + ".dat"));
  const Outcome o = s.run("", name + ".dat " + name + ".out --json r.json --csv csv");
  ASSERT_EQ(o.status, 0) << o.err;
  // The report is the one checked without the options.
  EXPECT_EQ(slurp(s / (name + ".out")), slurp(source_path("tests/expected/" + name + ".out")));

  const json doc = json::parse(slurp(s / "r.json"));
  EXPECT_TRUE(doc["complete"].get<bool>());
  ASSERT_EQ(doc["tests"].size(), name == "short-form" ? 6u : 3u);
  const json& t1 = doc["tests"][0];
  // DENSBK as the specimen block prints it (F6.3), from the report itself.
  const std::string report = slurp(s / (name + ".out"));
  std::size_t at = report.find(name == "short-form" ? "DENSITY =" : "DENS=");
  ASSERT_NE(at, std::string::npos);
  at = report.find_first_of("0123456789", at);
  const double printed = std::stod(report.substr(at, 5));
  EXPECT_NEAR(quantity(t1, "specimen", "DENSBK"), printed, 0.0005);
  EXPECT_EQ(t1["titles"][0].get<std::string>().back() != ' ', true);
  EXPECT_GE(t1["failure_reading"].get<int>(), 1);
  EXPECT_FALSE(doc["envelope"]["passes"].empty());

  // Every CSV file is one table: read back, each has as many rows as the
  // document has things to tabulate, and every row as many fields as its header.
  auto table = [&](const std::string& file) {
    const Table tb = read_csv(slurp(s / "csv" / file));
    EXPECT_FALSE(tb.empty()) << file;
    for (std::size_t r = 1; r < tb.size(); ++r) EXPECT_EQ(tb[r].size(), tb[0].size()) << file << " row " << r;
    return tb;
  };
  std::size_t readings = 0;
  for (const json& t : doc["tests"]) {
    char file[32];
    std::snprintf(file, sizeof file, "readings-%02d.csv", t["number"].get<int>());
    const Table tb = table(file);
    const std::size_t n = t["readings"][0]["values"].size();
    ASSERT_EQ(tb.size(), 1 + n) << file;
    EXPECT_EQ(tb[0][0], "test");
    EXPECT_EQ(tb[0][1], "reading");
    EXPECT_EQ(tb[0][2], "APSIG3: applied cell pressure as read [psi]");
    EXPECT_EQ(tb[n][1], std::to_string(n));
    readings += n;
  }
  const Table all = table("readings.csv");
  EXPECT_EQ(all.size(), 1 + readings);
  EXPECT_EQ(table("tests.csv").size(), 1 + doc["tests"].size());
  const Table points = table("envelope-points.csv");
  EXPECT_EQ(points.size(), 1 + doc["envelope"]["points"].size());
  EXPECT_EQ(points[0][0], "test");
  EXPECT_EQ(table("envelope-fits.csv").size(), 1 + 2 * doc["envelope"]["passes"].size());
  const json& in = doc["interpretation"];
  const Table failure = table("failure.csv");
  ASSERT_EQ(failure.size(), 1 + in["criteria"].size() * in["tests"].size());
  const json& f1 = in["tests"][0]["failure"]["deviator"];
  EXPECT_EQ(failure[1][0], std::to_string(in["tests"][0]["number"].get<int>()));
  EXPECT_EQ(failure[1][1], "deviator");
  EXPECT_EQ(failure[0][5], "sigma3_kpa");
  EXPECT_EQ(std::stod(failure[1][5]), f1["sigma3_kpa"].get<double>());
  const Table strength = table("strength.csv");
  std::size_t fits = 0;
  for (const json& g : in["envelopes"]) fits += g["fits"].size();
  ASSERT_EQ(strength.size(), 1 + fits);
  const json& fit = in["envelopes"][0]["fits"][0];
  EXPECT_EQ(strength[1][2], in["envelopes"][0]["stress_basis"].get<std::string>());
  EXPECT_EQ(strength[1][3], fit["plane"].get<std::string>());
  if (!fit["phi_deg"].is_null()) {
    EXPECT_EQ(std::stod(strength[1][5]), fit["phi_deg"].get<double>());
  }
  // The adopted result of each group at the first criterion, as the
  // document gives it.
  const Table adopted = table("adopted.csv");
  std::size_t at_first = 0;
  for (const json& g : in["envelopes"]) {
    if (g["criterion"] != in["criteria"][0]) continue;
    ++at_first;
    const std::vector<std::string>& row = adopted[at_first];
    EXPECT_EQ(row[2], g["stress_basis"].get<std::string>());
    if (g["adopted"].is_null()) {
      EXPECT_EQ(row[9], g["reason"].get<std::string>());
    } else {
      EXPECT_EQ(std::stod(row[5]), g["adopted"]["c_kpa"].get<double>());
    }
  }
  EXPECT_EQ(adopted.size(), 1 + at_first);
}

// The text of an element and its children, without pictures and styles.
void visible_text(const tinyxml2::XMLNode* n, std::string& out) {
  for (const tinyxml2::XMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) {
    if (const tinyxml2::XMLText* t = c->ToText()) {
      out += t->Value();
      out += ' ';
    } else if (const tinyxml2::XMLElement* e = c->ToElement()) {
      const std::string tag = e->Name();
      if (tag != "svg" && tag != "style" && tag != "pre") visible_text(e, out);
    }
  }
}

const tinyxml2::XMLElement* with_id(const tinyxml2::XMLElement* e, const std::string& id) {
  for (; e != nullptr; e = e->NextSiblingElement()) {
    if (e->Attribute("id", id.c_str())) return e;
    if (const tinyxml2::XMLElement* in = with_id(e->FirstChildElement(), id)) return in;
  }
  return nullptr;
}

// The page's specimen of every test, initially, at the end of consolidation
// and after the test, against the values the report printed (in the JSON
// document under the report's names); the page names none of the report's
// quantities outside the embedded report.
TEST_P(E2eResults, PageSpecimenIsThatOfTheReportInWords) {
  const std::string name = GetParam();
  Scratch s("page-" + name);
  std::filesystem::copy_file(fixture_path(name), s / (name + ".dat"));
  ASSERT_EQ(s.run("", name + ".dat " + name + ".out --json r.json --html page.html").status, 0);
  const json doc = json::parse(slurp(s / "r.json"));
  const std::string html = slurp(s / "page.html");
  tinyxml2::XMLDocument page;
  const std::string root = html.substr(html.find("<html"));
  ASSERT_EQ(page.Parse(root.c_str(), root.size()), tinyxml2::XML_SUCCESS) << page.ErrorStr();
  struct Expected {
    const char* row;
    int column;        // 0 initial, 1 end of consolidation, 2 after the test
    const char* from;  // the report's quantity
    double factor;     // to the page's unit
    double half_step;  // half the last decimal the page shows
  };
  const Expected kRows[] = {
      {"Diameter", 0, "D", 10, 0.05},         {"Height", 0, "H", 10, 0.05},
      {"Height", 1, "HSOFSH", 10, 0.05},      {"Water content", 0, "WCINL", 100, 0.05},
      {"Water content", 2, "WCFIN", 100, 0.05}, {"Bulk density", 0, "DENSBK", 1, 0.0005},
      {"Void ratio", 0, "VOIDRI", 1, 0.0005}, {"Void ratio", 1, "VOIDRF", 1, 0.0005},
      {"Porosity", 0, "VORINL", 1, 0.0005},   {"Porosity", 1, "PORFIN", 1, 0.0005},
      {"Particle density", 0, "GS", 1, 0.005},
  };
  for (std::size_t k = 0; k < doc["tests"].size(); ++k) {
    const json& t = doc["tests"][k];
    const tinyxml2::XMLElement* section = with_id(page.RootElement(), "test-" + std::to_string(k + 1));
    ASSERT_NE(section, nullptr) << "test " << k + 1;
    std::map<std::string, std::vector<std::string>> rows;
    for (const tinyxml2::XMLElement* tr = section->FirstChildElement("table")->FirstChildElement("tr"); tr;
         tr = tr->NextSiblingElement("tr")) {
      std::vector<std::string> cells;
      for (const tinyxml2::XMLElement* td = tr->FirstChildElement(); td; td = td->NextSiblingElement()) {
        cells.push_back(td->GetText() ? td->GetText() : "");
      }
      if (cells.size() >= 4) rows[cells[0]] = cells;
    }
    // An unconsolidated test has no column of the end of consolidation.
    const bool unconsolidated = doc["interpretation"]["tests"][k]["test_type"] == "UU";
    for (const Expected& e : kRows) {
      if (unconsolidated && e.column == 1) continue;
      ASSERT_TRUE(rows.count(e.row)) << e.row;
      ASSERT_EQ(rows[e.row].size(), unconsolidated ? 4u : 5u) << e.row;
      const std::string shown =
          rows[e.row][2 + static_cast<std::size_t>(unconsolidated && e.column == 2 ? 1 : e.column)];
      const double value = quantity(t, "specimen", e.from) * e.factor;
      EXPECT_NEAR(std::stod(shown), value, e.half_step * 1.0001) << "test " << k + 1 << " " << e.row << " from " << e.from;
    }
  }
  // No name of the report's quantities in what the page says.
  std::string words;
  visible_text(page.RootElement(), words);
  for (const json& t : doc["tests"]) {
    for (const json& line : t["titles"]) {
      for (std::size_t at; !line.get<std::string>().empty() && (at = words.find(line.get<std::string>())) != std::string::npos;) {
        words.erase(at, line.get<std::string>().size());
      }
    }
    for (const char* block : {"specimen", "summary", "readings"}) {
      for (const json& q : t[block]) {
        const std::string n = q["name"].get<std::string>();
        if (n.size() < 3) continue;
        const std::regex word("\\b" + n + "\\b");
        EXPECT_FALSE(std::regex_search(words, word)) << n << " on the page of " << name;
      }
    }
    break;  // every test has the same names
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, E2eResults,
                         ::testing::Values("short-form", "full-form", "calibrated-cell"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string n = p.param;
                           for (char& c : n) c = c == '-' ? '_' : c;
                           return n;
                         });

TEST(E2eResultsError, RunEndingErrorKeepsTheTestsBeforeIt) {
  Scratch s("results-error");
  std::string data = slurp(fixture_path("full-form"));
  data.resize(data.find("TEST 2 OF 3") + 20);  // the second test breaks off
  spit(s / "cut.dat", data);
  const Outcome o = s.run("", "cut.dat cut.out --json r.json");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("r.json holds the tests reduced before the error"), std::string::npos);
  const json doc = json::parse(slurp(s / "r.json"));
  EXPECT_FALSE(doc["complete"].get<bool>());
  EXPECT_EQ(doc["tests"].size(), 1u);
  EXPECT_EQ(doc["error"], "cut.dat:26: error (20): end-of-file during read, unit 5, file cut.dat");
}

TEST(E2eResultsError, NotFiniteValuesAreNullAndListed) {
  Scratch s("results-nan");
  std::filesystem::copy_file(source_path("tests/fixtures/kprint8.dat"), s / "k.dat");
  ASSERT_EQ(s.run("", "k.dat k.out --json r.json").status, 0);
  const json doc = json::parse(slurp(s / "r.json"));
  ASSERT_FALSE(doc["non_finite"].empty());
  // The first pass's origin fit has no angle: its slope is above 1.
  EXPECT_TRUE(doc["envelope"]["passes"][0]["columns"][0]["PHIORG_deg"].is_null());
}

}  // namespace
}  // namespace velmor::e2e

namespace velmor::e2e {
namespace {

TEST(E2ePictures, EverySvgAndTheHtmlPageAreWellFormed) {
  Scratch s("pictures");
  std::filesystem::copy_file(fixture_path("full-form"), s / "f.dat");
  const Outcome o = s.run("", "f.dat f.out --plots plots --html page.html");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(slurp(s / "f.out").substr(slurp(s / "f.out").find("\r\n")),
            slurp(source_path("tests/expected/full-form.out"))
                .substr(slurp(source_path("tests/expected/full-form.out")).find("\r\n")));
  int svgs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(s / "plots")) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(entry.path().c_str()), tinyxml2::XML_SUCCESS) << entry.path();
    EXPECT_STREQ(doc.RootElement()->Name(), "svg");
    ++svgs;
  }
  EXPECT_TRUE(std::filesystem::exists(s / "plots/test-03-deviator.svg"));
  EXPECT_TRUE(std::filesystem::exists(s / "plots/set-1-paths-st.svg"));
  EXPECT_TRUE(std::filesystem::exists(s / "plots/set-1-mohr.svg"));
  EXPECT_GE(svgs, 11);
  // The ultimate point is marked in report form 9.
  EXPECT_NE(slurp(s / "plots/test-01-deviator.svg").find(">ultimate<"), std::string::npos);

  tinyxml2::XMLDocument page;
  const std::string html = slurp(s / "page.html");
  ASSERT_EQ(page.Parse(html.substr(html.find("<html")).c_str()), tinyxml2::XML_SUCCESS)
      << page.ErrorStr();
  // The report is a file of its own: the page names it and holds none of it.
  EXPECT_EQ(html.find("CONDITIONS AT END OF CONSOLIDATION: PORFIN="), std::string::npos);
  EXPECT_EQ(html.find("COHESN"), std::string::npos);
}

// The page names the report's file as the command line gave it, with its
// folder, and copies none of its lines.
TEST(E2ePictures, HtmlPageNamesTheReportWithoutHoldingIt) {
  Scratch s("page-report");
  std::filesystem::copy_file(fixture_path("short-form"), s / "s.dat");
  std::filesystem::create_directory(s / "r");
  for (const char* report : {"s.out", "r/../r/s.out"}) {
    const Outcome o = s.run("", std::string("s.dat ") + report + " --overwrite --html page.html");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string html = slurp(s / "page.html");
    EXPECT_NE(html.find(std::string("<th class=\"t\">Report of the reduction</th><td class=\"t\">") + report +
                        " (fixed-column text, in its own file)</td>"),
              std::string::npos)
        << report;
    EXPECT_EQ(html.find("<pre"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace velmor::e2e

namespace velmor::e2e {
namespace {

// A small validator for the keywords the results schema uses: type, enum,
// required, properties, additionalProperties (a schema for every other key),
// items and local $ref.
void validate(const nlohmann::json& v, const nlohmann::json& schema, const nlohmann::json& root,
              const std::string& path) {
  if (schema.contains("$ref")) {
    const std::string ref = schema["$ref"];
    validate(v, root[nlohmann::json::json_pointer(ref.substr(1))], root, path);
    return;
  }
  if (schema.contains("type")) {
    auto is = [&](const std::string& t) {
      return (t == "object" && v.is_object()) || (t == "array" && v.is_array()) ||
             (t == "string" && v.is_string()) || (t == "boolean" && v.is_boolean()) ||
             (t == "null" && v.is_null()) || (t == "integer" && v.is_number_integer()) ||
             (t == "number" && v.is_number());
    };
    bool ok = false;
    if (schema["type"].is_string()) {
      ok = is(schema["type"]);
    } else {
      for (const auto& t : schema["type"]) ok = ok || is(t);
    }
    ASSERT_TRUE(ok) << path << " has the wrong type";
  }
  if (schema.contains("enum")) {
    bool found = false;
    for (const auto& e : schema["enum"]) found = found || e == v;
    EXPECT_TRUE(found) << path << " = " << v.dump();
  }
  if (schema.contains("required")) {
    for (const auto& r : schema["required"]) EXPECT_TRUE(v.contains(r)) << path << " lacks " << r;
  }
  if (schema.contains("properties") && v.is_object()) {
    for (const auto& [key, sub] : schema["properties"].items()) {
      if (v.contains(key)) validate(v[key], sub, root, path + "." + key);
    }
  }
  if (schema.contains("additionalProperties") && v.is_object()) {
    for (const auto& [key, sub] : v.items()) {
      const bool named = schema.contains("properties") && schema["properties"].contains(key);
      if (!named) validate(sub, schema["additionalProperties"], root, path + "." + key);
    }
  }
  if (schema.contains("items") && v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      validate(v[i], schema["items"], root, path + "[" + std::to_string(i) + "]");
    }
  }
}

// A drained, an undrained and a total-stress series: every output gives each
// test the same kind, names its stresses and planes without a basis, leaves
// A_f empty where the pore pressure made none (drained, total stress), and
// the AGS4 file types it and gives c_u to undrained tests alone.
struct Kind {
  const char* example;
  const char* basis;  // stress_basis
  const char* type;   // test_type
  const char* group;  // AGS4 group of its general row
  const char* code;   // its TREG_TYPE or TRIG_TYPE
  bool A_f;           // has a pore pressure parameter at failure
  bool cu;            // TRET_CU or TRIT_CU given
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.example; }

class E2eKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(E2eKinds, EveryOutputGivesTheSameKind) {
  const Kind& k = GetParam();
  Scratch s(std::string("kinds-") + k.example);
  std::filesystem::copy_file(source_path(std::string("examples/") + k.example + ".dat"), s / "d.dat");
  std::filesystem::copy_file(source_path("examples/info.toml"), s / "info.toml");
  std::filesystem::copy_file(source_path("examples/sketch-cu-1.svg"), s / "sketch-cu-1.svg");  // the sheet's sketch
  const Outcome o = s.run("", "d.dat d.out --json r.json --csv csv --ags r.ags --info info.toml");
  ASSERT_EQ(o.status, 0) << o.err;

  const std::string text = slurp(s / "r.json");
  for (const char* mislabel : {"_eff", "s't", "p'q"}) EXPECT_EQ(text.find(mislabel), std::string::npos) << mislabel;
  const json doc = json::parse(text);
  EXPECT_EQ(doc["schema_version"], 2);
  const json& tests = doc["interpretation"]["tests"];
  ASSERT_EQ(tests.size(), 3u);
  for (const json& t : tests) {
    EXPECT_EQ(t["stress_basis"], k.basis);
    EXPECT_EQ(t["test_type"], k.type);
    const json& f = t["failure"]["deviator"];
    for (const char* key : {"sigma3_kpa", "sigma1_kpa", "p_kpa", "s_kpa"}) {
      EXPECT_TRUE(f[key].is_number()) << key;
      EXPECT_TRUE(t["series"][key].is_array()) << key;
    }
    EXPECT_EQ(f["A_f"].is_number(), k.A_f) << f["A_f"];
  }
  EXPECT_EQ(doc["interpretation"]["envelopes"][0]["fits"][0]["plane"], "s-t");

  const Table failure = read_csv(slurp(s / "csv" / "failure.csv"));
  ASSERT_EQ(failure.size(), 4u);
  const std::vector<std::string>& head = failure[0];
  auto col = [&](const char* name) {
    return static_cast<std::size_t>(std::find(head.begin(), head.end(), name) - head.begin());
  };
  ASSERT_LT(col("test_type"), head.size());
  for (std::size_t r = 1; r < failure.size(); ++r) {
    EXPECT_EQ(failure[r][col("stress_basis")], k.basis);
    EXPECT_EQ(failure[r][col("test_type")], k.type);
    EXPECT_EQ(failure[r][col("A_f")].empty(), !k.A_f) << failure[r][col("A_f")];
    EXPECT_FALSE(failure[r][col("sigma3_kpa")].empty());
  }
  for (const char* table : {"failure.csv", "strength.csv", "adopted.csv", "tests.csv"}) {
    const std::string csv = slurp(s / "csv" / table);
    const std::string first = csv.substr(0, csv.find("\r\n"));
    EXPECT_EQ(first.find("_eff"), std::string::npos) << table << ": " << first;
  }
  EXPECT_EQ(read_csv(slurp(s / "csv" / "strength.csv"))[1][3], "s-t");
  // A heading that keeps a report name (DEVKPA, TCFAIL, COFCOR) says in
  // words what it holds.
  static const std::regex report_name("^[A-Z][A-Z0-9]+\\b");
  for (const auto& file : std::filesystem::directory_iterator(s / "csv")) {
    const Table tb = read_csv(slurp(file.path()));
    for (const std::string& h : tb[0]) {
      if (std::regex_search(h, report_name)) {
        EXPECT_NE(h.find(": "), std::string::npos) << file.path().filename() << ": " << h;
      }
    }
  }

  const ags::check::File ags = ags::check::parse(slurp(s / "r.ags"));
  const bool total = std::string(k.group) == "TRIG";
  EXPECT_EQ(ags.table(total ? "TREG" : "TRIG"), nullptr);
  const ags::check::Table* general = ags.table(k.group);
  ASSERT_NE(general, nullptr);
  for (const auto& row : general->rows) EXPECT_EQ(general->cell(row, std::string(k.group) + "_TYPE"), k.code);
  const std::string data = total ? "TRIT" : "TRET";
  const ags::check::Table* per_test = ags.table(data);
  ASSERT_NE(per_test, nullptr);
  ASSERT_EQ(per_test->rows.size(), 3u);
  for (const auto& row : per_test->rows) {
    EXPECT_EQ(per_test->cell(row, data + "_CU").empty(), !k.cu) << per_test->cell(row, data + "_TESN");
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, E2eKinds,
                         ::testing::Values(Kind{"cu", "effective", "CU", "TREG", "CIUC", true, true},
                                           Kind{"special", "effective", "CD", "TREG", "CIDC", false, false},
                                           Kind{"uu", "total", "UU", "TRIG", "UU", false, true}),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.example); });

TEST(E2eResultsSchema, DocumentsOfEveryFixtureAndExampleFollowTheSchema) {
  const nlohmann::json schema = nlohmann::json::parse(slurp(source_path("docs/results.schema.json")));
  for (const std::string path : {"tests/fixtures/short-form", "tests/fixtures/full-form",
                                  "tests/fixtures/calibrated-cell", "examples/cu", "examples/uu",
                                  "examples/special"}) {
    const std::string name = path.substr(path.rfind('/') + 1);
    Scratch s("schema-" + name);
    std::filesystem::copy_file(source_path(path + ".dat"), s / "d.dat");
    ASSERT_EQ(s.run("", "d.dat d.out --json r.json --criterion deviator --criterion ratio --criterion strain=20")
                  .status,
              0);
    validate(nlohmann::json::parse(slurp(s / "r.json")), schema, schema, name);
  }
  // The logger's series with its saturation and consolidation stages.
  Scratch s("schema-series");
  ASSERT_EQ(s.run("", "evaluate '" + source_path("examples/logger/series.toml") + "' --json r.json").status, 0);
  validate(nlohmann::json::parse(slurp(s / "r.json")), schema, schema, "series");
}

}  // namespace
}  // namespace velmor::e2e
