/*
 * Reads the TOML INFO sheet into Info and derives from it what the results model takes: the
 * identification, the kinds declared by type codes, and the review choices. kTables and kTestKeys
 * list every accepted key, the AGS heading its value feeds, and whether an AGS4 export requires
 * it. Reader wraps the TomlSheet so each message begins with that heading, and it enforces
 * required values only under Use::ags. read_info refuses unknown top-level keys first, then reads
 * the fixed tables in kTables order, then the [test.N] tables in the order they are written.
 * identification, declared_kinds and review_choices only read the finished Info.
 */
#include "inputs/report_sheet.hpp"

#include "core/read_file.hpp"
#include "text/ascii.hpp"
#include "inputs/toml_sheet.hpp"
#include "text/escape.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace velmor::ags {
using text::ascii;
namespace {

// One accepted key. An empty heading means the value feeds the report alone, and messages then
// carry no heading prefix.
struct Key {
  const char* name;
  const char* heading;  // the AGS heading the value ends up in; "": the report's alone
  bool required;        // by an AGS4 export
};

// "LOCA_ID: " before a message about a key that ends up in the AGS4 file.
std::string heading(const Key& k) { return *k.heading != '\0' ? std::string(k.heading) + ": " : std::string(); }

struct Table {
  const char* name;
  std::vector<Key> keys;
};

// The fixed tables and their keys in the order they are checked, so when several required keys are
// missing, the first one in this list is the one reported.
const Table kTables[] = {
    {"project", {{"id", "PROJ_ID", true}, {"name", "PROJ_NAME", false}}},
    {"transfer", {{"recipient", "TRAN_RECV", true}, {"date", "TRAN_DATE", false}}},
    {"location", {{"id", "LOCA_ID", true}}},
    {"sample",
     {{"ref", "SAMP_REF", true}, {"top", "SAMP_TOP", true}, {"type", "SAMP_TYPE", false}, {"description", "", false}}},
    {"report",
     {{"number", "", false},
      {"laboratory", "", false},
      {"client", "", false},
      {"issued", "", false},
      {"checked_by", "", false},
      {"approved_by", "", false},
      {"standard", "TREG_METH/TRIG_METH", false}}},
};

// Every test key is optional. The identifying keys are still refused when empty, by nonempty in
// read_info, whatever the use.
const Key kTestKeys[] = {
    {"location", "LOCA_ID", false},    {"sample_ref", "SAMP_REF", false},
    {"sample_top", "SAMP_TOP", false}, {"specimen_ref", "SPEC_REF", false},
    {"specimen_depth", "SPEC_DPTH", false}, {"description", "SPEC_DESC", false},
    {"type", "TREG_TYPE", false},
    {"date", "", false},               {"operator", "", false},
    {"apparatus", "", false},          {"preparation", "SPEC_PREP", false},
    {"orientation", "", false},        {"failure_mode", "TRET_MODE/TRIT_MODE", false},
    {"sketch", "", false},
    {"failure_reading", "", false},    {"failure_axial_strain_pct", "", false},
    {"failure_reason", "", false},     {"exclude", "", false},
};

// The largest sketch taken: a photograph of a failed specimen is a few MB.
constexpr std::uintmax_t kSketchMaxBytes = 16u << 20;

// The media type of an image by its bytes, whatever the file is called:
// PNG by its signature, JPEG by its start of image and first marker, SVG as
// UTF-8 XML whose root element is svg (after a declaration, comments,
// processing instructions and a document type). Null when it is none.
const char* image_type(std::string_view b) {
  if (b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return "image/png";
  if (b.substr(0, 3) == "\xFF\xD8\xFF") return "image/jpeg";
  // A NUL byte or invalid UTF-8 rules out SVG; the binary formats are recognised before this
  // check.
  if (b.find('\0') != std::string_view::npos || !text::is_utf8(b)) return nullptr;
  // A UTF-8 byte order mark is skipped before the prolog.
  std::size_t i = b.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // An unterminated construct moves i to the end, the loop ends and the result is null.
  auto skip_past = [&](std::string_view end) {
    const std::size_t e = b.find(end, i);
    i = e == std::string_view::npos ? b.size() : e + end.size();
  };
  while (i < b.size()) {
    if (blank(b[i])) {
      ++i;
    } else if (b.substr(i, 2) == "<?") {
      skip_past("?>");
    } else if (b.substr(i, 4) == "<!--") {
      skip_past("-->");
    } else if (b.substr(i, 9) == "<!DOCTYPE") {
      // Up to its closing '>', past an internal subset in brackets.
      int depth = 0;
      // Brackets are counted so that a '>' inside an internal subset does not end it: in <!DOCTYPE
      // svg [<!ENTITY x '>'>]>, both '>' inside fall at depth 1, and the one after ']' ends the
      // declaration.
      for (; i < b.size(); ++i) {
        if (b[i] == '[') ++depth;
        else if (b[i] == ']') --depth;
        else if (b[i] == '>' && depth <= 0) break;
      }
      ++i;
    } else if (b[i] == '<') {
      // The root element's name runs to a blank, '>' or '/'; reaching the end of the bytes first
      // means there is no complete tag.
      std::size_t e = i + 1;
      while (e < b.size() && !blank(b[e]) && b[e] != '>' && b[e] != '/') ++e;
      if (e == b.size()) return nullptr;
      std::string_view name = b.substr(i + 1, e - i - 1);
      // A namespace prefix is dropped, so <svg:svg ...> is taken as SVG too.
      if (const auto colon = name.rfind(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
      return name == "svg" ? "image/svg+xml" : nullptr;
    } else {
      // Any other text before the root element means the bytes are not SVG.
      return nullptr;
    }
  }
  return nullptr;
}

// The sheet's values with the AGS heading they end up in before every
// message about them ("LOCA_ID: [location] id is empty").
class Reader {
 public:
  // Holds a reference to the sheet, so the sheet must outlive the Reader; the sheet's name is
  // copied for resolving sketch paths.
  Reader(const inputs::TomlSheet& sheet, Use use) : sheet_(sheet), name_(sheet.name()), use_(use) {}

  [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const { sheet_.fail(where, what); }
  [[noreturn]] void fail_at_line(int line, const std::string& what) const {
    sheet_.fail_at_line(static_cast<std::size_t>(line), what);
  }

  std::string text(const toml::node& n, const std::string& path, const Key& k) const {
    // The last argument names where the value goes, for messages: the AGS4 file when the key has a
    // heading, the test report otherwise.
    std::string s = sheet_.text(n, heading(k) + path, *k.heading != '\0' ? "the AGS4 file" : "the test report");
    // An empty required value is refused only when the sheet is read for an AGS4 file.
    if (s.empty() && k.required && use_ == Use::ags) fail(n.source(), heading(k) + path + " is empty");
    return s;
  }

  double number(const toml::node& n, const std::string& path, const Key& k) const {
    // An integer or a float is accepted; the depth must lie between 0 and 10000 m inclusive, so
    // 10000 passes and 10000.5 is refused.
    if (!n.is_number()) fail(n.source(), heading(k) + path + " must be a number in m");
    const double v = sheet_.number(n, heading(k) + path);
    if (v < 0 || v > 10000) fail(n.source(), heading(k) + path + " must be a depth from 0 to 10000 m");
    return v;
  }

  std::string date(const toml::node& n, const std::string& path, const Key& k) const {
    return sheet_.date(n, heading(k) + path);
  }

  // A test's sketch: the file named, its path taken from the sheet's folder.
  Sketch sketch(const toml::node& n, const std::string& path, const Key& k) const {
    const std::string file = text(n, path, k);
    // The sketch key is optional, but once given it may not be empty, whatever the use.
    if (file.empty()) fail(n.source(), path + " is empty");
    namespace fs = std::filesystem;
    // The name is taken relative to the INFO file's folder; an absolute name replaces that folder,
    // as std::filesystem's operator/ does.
    const fs::path where = fs::path(name_).parent_path() / fs::path(file);
    using O = FileRead::Outcome;
    std::string bytes;
    const FileRead r = read_regular_file(where.string(), kSketchMaxBytes, bytes);
    if (r.outcome == O::too_large) fail(n.source(), path + ": " + file + " is larger than 16 MB");
    if (r.outcome != O::ok) {
      // A missing file gets a plain message; other open failures fall back to the text strerror
      // gives for the system error.
      const std::string why = r.outcome == O::cannot_open && r.err == ENOENT ? "no such file"
                              : r.outcome == O::not_a_file                   ? "not a file"
                              : r.outcome == O::no_memory                    ? "no memory for it"
                                                                             : std::strerror(r.err);
      fail(n.source(), path + ": cannot read " + file + ": " + why);
    }
    // The type comes from the bytes, so a PNG named sketch.jpg is still stored as image/png.
    const char* type = image_type(bytes);
    if (type == nullptr) fail(n.source(), path + ": " + file + " is not a PNG, JPEG or SVG image");
    return {type, std::move(bytes), file};
  }

 private:
  const inputs::TomlSheet& sheet_;
  std::string name_;
  Use use_;
};

}  // namespace

Info read_info(std::string_view raw, const std::string& name, Use use) {
  // The values come back as the laboratory wrote them; the AGS4 file makes
  // its own ASCII of them.
  const inputs::TomlSheet sheet(raw, name, "an INFO file", false,
                                [](std::string_view s) { return ascii(s); });
  const Reader r(sheet, use);
  const toml::table& doc = sheet.doc();
  Info info;
  for (const auto& [key, node] : doc) {
    const std::string k(key.str());
    const bool known = k == "test" || std::any_of(std::begin(kTables), std::end(kTables),
                                                  [&](const Table& t) { return k == t.name; });
    // A key without a line in its source region is placed at its value instead.
    if (!known) r.fail(key.source().begin.line ? key.source() : node.source(), "unknown key " + k);
    if (!node.is_table()) r.fail(node.source(), "[" + k + "] must be a table");
  }
  const toml::source_region top{{1, 1}, {1, 1}, nullptr};
  for (const Table& t : kTables) {
    const toml::table* table = doc.get_as<toml::table>(t.name);
    for (const Key& k : t.keys) {
      const std::string path = std::string("[") + t.name + "] " + k.name;
      const toml::node* n = table != nullptr ? table->get(k.name) : nullptr;
      if (n == nullptr) {
        // E.g. with no [location] table: "LOCA_ID: [location] id is required (no [location]
        // table)".
        if (k.required && use == Use::ags) {
          r.fail(table != nullptr ? table->source() : top,
                 std::string(k.heading) + ": " + path + " is required" +
                     (table != nullptr ? "" : std::string(" (no [") + t.name + "] table)"));
        }
        continue;
      }
      const std::string h = k.heading;
      const std::string_view table_name = t.name, key_name = k.name;
      // The report's keys and the sample description have no heading, or share one, so they are
      // dispatched by key name; every other key is dispatched by its heading.
      if (table_name == "report") {
        ReportInfo& ri = info.report;
        if (key_name == "issued") ri.issued = r.date(*n, path, k);
        else if (key_name == "number") ri.number = r.text(*n, path, k);
        else if (key_name == "laboratory") ri.laboratory = r.text(*n, path, k);
        else if (key_name == "client") ri.client = r.text(*n, path, k);
        else if (key_name == "checked_by") ri.checked_by = r.text(*n, path, k);
        else if (key_name == "approved_by") ri.approved_by = r.text(*n, path, k);
        else if (key_name == "standard") ri.standard = r.text(*n, path, k);
      } else if (table_name == "sample" && key_name == "description") {
        info.sample_description = r.text(*n, path, k);
      } else if (h == "PROJ_ID") info.project_id = r.text(*n, path, k);
      else if (h == "PROJ_NAME") info.project_name = r.text(*n, path, k);
      else if (h == "TRAN_RECV") info.recipient = r.text(*n, path, k);
      else if (h == "TRAN_DATE") info.date = r.date(*n, path, k);
      else if (h == "LOCA_ID") info.location = r.text(*n, path, k);
      else if (h == "SAMP_REF") info.sample_ref = r.text(*n, path, k);
      else if (h == "SAMP_TOP") info.sample_top = r.number(*n, path, k);
      else if (h == "SAMP_TYPE") {
        // Made ASCII and refused when empty, whatever the use; the default "U" stands only when
        // the key is absent.
        info.sample_type = ascii(r.text(*n, path, k));
        if (info.sample_type.empty()) r.fail(n->source(), "SAMP_TYPE: " + path + " is empty");
      }
    }
    if (table != nullptr) {
      // Unknown keys of a table are refused only after its known keys are read, so an error in a
      // known value is reported first.
      for (const auto& [key, node] : *table) {
        const std::string_view key_name = key.str();
        const bool known = std::any_of(t.keys.begin(), t.keys.end(),
                                       [&](const Key& k) { return key_name == k.name; });
        if (!known) {
          r.fail(key.source().begin.line ? key.source() : node.source(),
                 "unknown key [" + std::string(t.name) + "] " + std::string(key.str()));
        }
      }
    }
  }
  if (const toml::table* tests = doc.get_as<toml::table>("test")) {
    // In the order the sheet writes them, so that a refusal names the later
    // of two tables of one test.
    std::vector<std::pair<const toml::key*, const toml::node*>> written;
    for (const auto& [key, node] : *tests) written.emplace_back(&key, &node);
    // Sorted by the key's line, so that of two tables that give one test, the later one written is
    // the one refused.
    std::stable_sort(written.begin(), written.end(), [](const auto& a, const auto& b) {
      return a.first->source().begin.line < b.first->source().begin.line;
    });
    for (const auto& [key_at, node_at] : written) {
      const toml::key& key = *key_at;
      const toml::node& node = *node_at;
      const std::string number(key.str());
      const auto where = key.source().begin.line ? key.source() : node.source();
      int n = 0;
      // At most four digits, so stoi cannot overflow. "007" gives 7; "", "0", "1a" and "12345"
      // leave n at 0 or below and are refused.
      const bool digits = !number.empty() && number.size() <= 4 &&
                          std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits) n = std::stoi(number);
      if (n < 1) r.fail(where, "[test." + number + "]: a test number from 1 is expected");
      // [test.1] and [test.01] are two tables of TOML and one test here.
      if (const auto same = info.tests.find(n); same != info.tests.end()) {
        r.fail(where, "[test." + number + "]: test " + std::to_string(n) + " is given already (line " +
                          std::to_string(same->second.line) + ")");
      }
      const toml::table* t = node.as_table();
      if (t == nullptr) r.fail(where, "[test." + number + "] must be a table");
      TestInfo ti;
      int reading_line = 0, strain_line = 0;  // of the two keys of the failure point
      for (const auto& [tk, tn] : *t) {
        const std::string_view key_name = tk.str();
        const auto* k = std::find_if(std::begin(kTestKeys), std::end(kTestKeys),
                                     [&](const Key& c) { return key_name == c.name; });
        // fail never returns, so below this point k names a key of kTestKeys.
        if (k == std::end(kTestKeys)) {
          r.fail(tk.source().begin.line ? tk.source() : tn.source(),
                 "unknown key [test." + number + "] " + std::string(tk.str()));
        }
        const std::string path = "[test." + number + "] " + k->name;
        const std::string_view kn = k->name;
        const toml::node& value = tn;
        // For identifying values, which may be left out but not given empty, under either use.
        auto nonempty = [&]() {
          std::string s = r.text(value, path, *k);
          if (s.empty()) r.fail(value.source(), std::string(k->heading) + ": " + path + " is empty");
          return s;
        };
        if (kn == "location") ti.location = nonempty();
        else if (kn == "sample_ref") ti.sample_ref = nonempty();
        else if (kn == "sample_top") ti.sample_top = r.number(tn, path, *k);
        else if (kn == "specimen_ref") ti.specimen_ref = nonempty();
        else if (kn == "specimen_depth") ti.specimen_depth = r.number(tn, path, *k);
        else if (kn == "description") ti.description = r.text(tn, path, *k);
        else if (kn == "type") ti.type = ascii(nonempty());  // a code of the AGS4 dictionary
        else if (kn == "date") ti.date = r.date(tn, path, *k);
        else if (kn == "operator") ti.operator_name = r.text(tn, path, *k);
        else if (kn == "apparatus") ti.apparatus = r.text(tn, path, *k);
        else if (kn == "preparation") ti.preparation = r.text(tn, path, *k);
        else if (kn == "orientation") ti.orientation = r.text(tn, path, *k);
        else if (kn == "failure_mode") ti.failure_mode = r.text(tn, path, *k);
        else if (kn == "sketch") ti.sketch = r.sketch(tn, path, *k);
        else if (kn == "failure_reading" || kn == "failure_axial_strain_pct") {
          const int line = static_cast<int>(inputs::TomlSheet::where(tk, tn).begin.line);
          if (kn == "failure_reading") {
            const long long v = sheet.integer(tn, path);
            // From 1 to 100000000 inclusive, which keeps the reading within an int.
            if (v < 1 || v > 100000000) r.fail(tn.source(), path + " must be a reading number from 1");
            ti.failure_reading = static_cast<int>(v);
            reading_line = line;
          } else {
            const double v = sheet.number(tn, path);
            if (v < 0 || v > 100) r.fail(tn.source(), path + " must be an axial strain from 0 to 100 %");
            ti.failure_axial_strain_pct = v;
            strain_line = line;
          }
        } else if (kn == "failure_reason") ti.failure_reason = r.text(tn, path, *k);
        else if (kn == "exclude") ti.exclude = r.text(tn, path, *k);  // its reason; "" when none is given
      }
      // One failure point: the key written later is the one refused.
      if (reading_line != 0 && strain_line != 0) {
        const bool strain_later = strain_line > reading_line;
        r.fail_at_line(strain_later ? strain_line : reading_line,
                       "[test." + number + "] " + (strain_later ? "failure_axial_strain_pct" : "failure_reading") +
                           ": " + (strain_later ? "failure_reading" : "failure_axial_strain_pct") +
                           " is given too (line " + std::to_string(strain_later ? reading_line : strain_line) +
                           "); give one of them");
      }
      // At most one of the two lines is nonzero here, so the failure line is that key's line, or 0
      // when neither was given.
      ti.failure_line = reading_line != 0 ? reading_line : strain_line;
      // A reason needs a failure point to explain.
      if (!ti.failure_reason.empty() && ti.failure_line == 0) {
        r.fail(where, "[test." + number + "] failure_reason: no failure_reading or failure_axial_strain_pct to give it for");
      }
      ti.line = static_cast<int>(where.begin.line);
      info.tests[n] = ti;
    }
  }
  return info;
}

// Optional test strings that were left unset become ""; the optional depths pass through
// unchanged.
results::Identification identification(const Info& info) {
  results::Identification id;
  id.laboratory = info.report.laboratory;
  id.client = info.report.client;
  id.project = info.project_id;
  id.project_name = info.project_name;
  id.report_number = info.report.number;
  id.issued = info.report.issued;
  id.recipient = info.recipient;
  id.transfer_date = info.date;
  id.checked_by = info.report.checked_by;
  id.approved_by = info.report.approved_by;
  id.standard = info.report.standard;
  id.sample = {info.location, info.sample_ref, info.sample_description, info.sample_top, std::nullopt,
               info.sample_type, {}, {}};
  for (const auto& [number, t] : info.tests) {
    id.tests[number] = {t.location.value_or(""), t.sample_ref.value_or(""), t.description.value_or(""), t.sample_top,
                        t.specimen_depth, {}, t.specimen_ref.value_or(""), t.type.value_or("")};
    results::TestRecord record{t.date, t.operator_name, t.apparatus, t.preparation, t.orientation, t.failure_mode, {}};
    if (t.sketch) record.sketch = {t.sketch->media_type, t.sketch->bytes, t.sketch->file};
    // A test record is kept only when any() finds something set in it.
    if (record.any()) id.records[number] = std::move(record);
  }
  return id;
}

std::map<int, results::TestKind> declared_kinds(const Info& info) {
  std::map<int, results::TestKind> kinds;
  for (const auto& [number, test] : info.tests) {
    // Only tests with a type code get a kind, mapped from the code by kind_of_code.
    if (test.type) kinds[number] = results::kind_of_code(*test.type);
  }
  return kinds;
}

std::vector<results::ReviewChoice> review_choices(const Info& info, const std::string& file) {
  std::vector<results::ReviewChoice> choices;
  for (const auto& [number, t] : info.tests) {
    // A test is listed only when it chose a reading or a strain, or gave exclude; exclude = ""
    // still counts as excluded, with an empty reason.
    if (!t.failure_reading && !t.failure_axial_strain_pct && !t.exclude) continue;
    choices.push_back({number, t.line, t.failure_reading, t.failure_axial_strain_pct, t.failure_line,
                       t.failure_reason, t.exclude.has_value(), t.exclude.value_or(""), file});
  }
  return choices;
}

}  // namespace velmor::ags
