/*
 * Reads failure points, each a pair of effective sigma3 and sigma1 stresses, from text that is
 * either a CSV table or a JSON results document; read_points picks the reader by the first
 * non-blank character. The CSV path splits the text into fields that keep their line and column,
 * finds the stress columns in the header under their present or former names, and takes one point
 * per later row. The JSON path walks interpretation.tests, takes each test's stored point at the
 * criterion, or recomputes it from the test's series through failure_point when the point is
 * absent. Both report bad input by throwing InputError, placed by line and column for CSV and by a
 * JSON path for a document.
 */
#include "inputs/points.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

#include "core/chars.hpp"
#include "inputs/delimited.hpp"
#include "model/criteria.hpp"

namespace velmor::results {
namespace {

// One CSV cell with the place it starts, so a refusal can point at it.
struct Field {
  std::string text;
  int line = 0;             // where the field starts
  std::size_t column = 0;   // and its column
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what, std::size_t column = 0) {
  throw InputError(file, static_cast<std::size_t>(line), column, what);
}

// The records of a CSV text, each a list of fields.
std::vector<std::vector<Field>> records(std::string_view s, const std::string& file) {
  // A nonzero result is the number of a line too long to read, and the text is refused before any
  // field is split.
  if (const std::size_t line = inputs::overlong_line(s)) {
    fail(file, static_cast<int>(line), inputs::overlong_line_words(s, line));
  }
  std::vector<std::vector<Field>> out;
  inputs::DelimitedText rows(s, false);
  std::vector<std::string> cells;
  int line = 0;
  try {
    while (rows.next(',', cells, line)) {
      std::vector<Field> rec;
      // columns() holds the start column of each cell of the record just read, by index; the cells
      // are moved out, and next() fills the vector again for the following record.
      for (std::size_t k = 0; k < cells.size(); ++k) rec.push_back({std::move(cells[k]), line, rows.columns()[k]});
      out.push_back(std::move(rec));
    }
  } catch (const inputs::DelimitedError& e) {
    // The splitter's error names the cell by its index in the record; it is rethrown as an
    // InputError at its line and column.
    fail(file, e.line, "column " + std::to_string(e.cell) + ": " + e.what, e.column);
  }
  return out;
}

// Only spaces and tabs are stripped; an empty or all-blank field gives "", e.g. " 12\t" gives
// "12".
std::string trimmed(const std::string& t) {
  const auto a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

// from_chars refuses a leading '+', so one is stepped over first. The trimmed text must be read to
// its end and be finite: "+1e3 " gives 1000, while "12kPa" stops at 'k' and gives nullopt, as do
// "" and "inf".
std::optional<double> number_of(const std::string& text) {
  const std::string t = trimmed(text);
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  double v = 0;
  const auto r = core::from_chars(b, e, v);
  if (t.empty() || r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A stress by its name since schema version 2 of the results document, and
// by the name earlier documents and failure.csv gave it whatever the test's
// stress basis.
struct Name {
  const char* now;
  const char* former;
};
constexpr Name kSigma3{"sigma3_kpa", "sigma3_eff_kpa"};
constexpr Name kSigma1{"sigma1_kpa", "sigma1_eff_kpa"};

// The key of `n` that object `o` holds: the present name, else the former
// one; the present name when it holds neither.
const char* key_in(const nlohmann::json& o, const Name& n) {
  // For an object holding only sigma3_eff_kpa this gives the former name; for one holding both, or
  // neither, or for a value that is not an object, it gives the present name.
  return o.is_object() && !o.contains(n.now) && o.contains(n.former) ? n.former : n.now;
}

// Line and column (from 1) of a byte offset.
std::pair<int, int> position(std::string_view s, std::size_t offset) {
  // Counts bytes, so the column is a byte column; an offset past the end stops at the last byte.
  int line = 1, col = 1;
  for (std::size_t i = 0; i < offset && i < s.size(); ++i) {
    if (s[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return {line, col};
}

// A test's failure point at `criterion` from its series; nullopt when it
// has none.
template <class Bad>
std::optional<Point> from_series(const nlohmann::json& test, const nlohmann::json& failure_reading,
                                 const std::string& criterion, Bad bad) {
  // `bad` builds the exception to throw, so every message carries the JSON path the caller gave
  // it.
  const auto c = parse_criterion(criterion);
  if (!c) throw bad("unknown criterion " + criterion);
  if (!test.contains("series") || !test["series"].is_object()) throw bad("missing");
  const nlohmann::json& s = test["series"];
  const char* names[5] = {"axial_strain_pct", "volumetric_strain_pct", key_in(s, kSigma3), "q_kpa", "u_kpa"};
  std::vector<double> col[5];
  for (int k = 0; k < 5; ++k) {
    if (!s.contains(names[k]) || !s[names[k]].is_array()) throw bad(std::string(names[k]) + " missing");
    for (const auto& v : s[names[k]]) {
      // A null reading becomes NaN rather than being dropped, so that the five columns stay
      // aligned reading by reading.
      col[k].push_back(v.is_number() ? v.get<double>() : std::numeric_limits<double>::quiet_NaN());
      if (!v.is_number() && !v.is_null()) throw bad(std::string(names[k]) + " holds a value that is not a number");
    }
    // Each column is held to the length of axial_strain_pct, the first one read.
    if (col[k].size() != col[0].size()) throw bad(std::string(names[k]) + " of another length");
  }
  TestModel m;
  for (std::size_t i = 0; i < col[0].size(); ++i) {
    push_reading(m.series, col[0][i], col[1][i], col[2][i], col[3][i], col[4][i]);
    // A single u value unequal to 0 marks the whole test's pore water as measured.
    if (col[4][i] != 0) m.pore_water = results::PoreWater::measured;
  }
  // Only an integer reading is passed on; anything else leaves the model's own failure reading.
  if (failure_reading.is_number_integer()) m.failure_reading = failure_reading.get<int>();
  const FailurePoint p = failure_point(m, *c);
  if (!p.defined) return std::nullopt;
  return Point{p.sigma3_eff_kpa, p.sigma1_eff_kpa};
}

}  // namespace

std::vector<Point> points_from_csv(std::string_view text, const std::string& file) {
  const auto recs = records(text, file);
  if (recs.empty()) fail(file, 1, "no header row");
  const Name stress[2] = {kSigma3, kSigma1};
  const char* names[2];
  std::size_t col[2];
  for (int k = 0; k < 2; ++k) {
    // Gives recs[0].size() when no header cell matches; the first matching column wins.
    auto find = [&](const char* name) {
      for (std::size_t c = 0; c < recs[0].size(); ++c) {
        if (trimmed(recs[0][c].text) == name) return c;
      }
      return recs[0].size();
    };
    names[k] = stress[k].now;
    col[k] = find(names[k]);
    // The former name is looked for only when the present one is absent; names[k] keeps the name
    // found, so messages quote the header as written.
    if (col[k] == recs[0].size()) {
      names[k] = stress[k].former;
      col[k] = find(names[k]);
    }
    if (col[k] == recs[0].size()) {
      fail(file, recs[0][0].line,
           std::string("no column ") + stress[k].now + " (or " + stress[k].former + ")");
    }
  }
  // A test the laboratory left out of the envelopes (failure.csv's
  // `excluded`) stays out of these too.
  std::size_t excluded = recs[0].size();
  // No break: when two columns are named excluded, the last one counts.
  for (std::size_t c = 0; c < recs[0].size(); ++c) {
    if (trimmed(recs[0][c].text) == "excluded") excluded = c;
  }
  std::vector<Point> out;
  for (std::size_t r = 1; r < recs.size(); ++r) {
    // Only the exact text "true" after trimming leaves a row out; a row too short to reach the
    // column is kept.
    if (excluded < recs[r].size() && trimmed(recs[r][excluded].text) == "true") continue;
    double v[2];
    for (int k = 0; k < 2; ++k) {
      const std::string name = std::string(names[k]) + ": ";
      if (col[k] >= recs[r].size()) fail(file, recs[r].back().line, "column " + std::to_string(col[k] + 1) + " " + name + "no value");
      const Field& f = recs[r][col[k]];
      const auto x = number_of(f.text);
      // Columns in messages count from 1, so the third column is "column 3".
      if (!x) fail(file, f.line, "column " + std::to_string(col[k] + 1) + " " + name + "\"" + f.text + "\" is not a number", f.column);
      v[k] = *x;
    }
    out.push_back({v[0], v[1]});
  }
  return out;
}

std::vector<Point> points_from_json(std::string_view text, const std::string& file, const std::string& criterion) {
  using json = nlohmann::json;
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    const auto [line, col] = position(text, e.byte > 0 ? e.byte - 1 : 0);
    throw InputError(file, static_cast<std::size_t>(line), static_cast<std::size_t>(col), "not a JSON document");
  } catch (const json::exception&) {
    // The parser's only other refusal: a number beyond the range of double.
    throw InputError(file, 0, 0, "not a JSON document (a number out of range)");
  }
  // The diagnostic carries no line or column; the JSON path, e.g. interpretation.tests[2].failure,
  // stands in its place and begins the message.
  auto bad = [&](const std::string& path, const std::string& what) -> InputError {
    return InputError(Diagnostic{file, 0, 0, 0, path, Severity::error, 0, path + ": " + what, {}});
  };
  if (!doc.is_object() || !doc.contains("interpretation") || !doc["interpretation"].is_object()) {
    throw bad("interpretation", "missing (not a results document of velmor3 with an interpretation block)");
  }
  const json& in = doc["interpretation"];
  if (!in.contains("tests") || !in["tests"].is_array()) throw bad("interpretation.tests", "missing");
  std::vector<Point> out;
  const json& tests = in["tests"];
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const std::string at = "interpretation.tests[" + std::to_string(t) + "].failure";
    if (!tests[t].is_object() || !tests[t].contains("failure") || !tests[t]["failure"].is_object()) {
      throw bad(at, "missing");
    }
    const json& f = tests[t]["failure"];
    // The laboratory's review: a test it left out stays out; a failure
    // reading it chose is the failure at every criterion.
    const json* review = tests[t].contains("review") && tests[t]["review"].is_object() ? &tests[t]["review"] : nullptr;
    // Compared with the JSON boolean, so a string "true" does not leave the test out.
    if (review != nullptr && review->contains("excluded") && (*review)["excluded"] == true) continue;
    const bool chosen = review != nullptr && review->contains("failure_reading") &&
                        (*review)["failure_reading"].is_number_integer();
    // With the criterion absent and a reading chosen, the series is evaluated at that reading
    // under the deviator criterion, since the chosen reading is the failure at every criterion.
    if (!f.contains(criterion) && chosen) {
      const std::string path = "interpretation.tests[" + std::to_string(t) + "]";
      if (const auto p = from_series(tests[t], (*review)["failure_reading"], "deviator", [&](const std::string& w) {
            return bad(path + ".series", w);
          })) {
        out.push_back(*p);
      }
      continue;
    }
    if (!f.contains(criterion)) {
      // A criterion the run was not made with: taken again from the series,
      // with the report's failure reading of the document for `deviator`.
      const json* top = doc.contains("tests") && doc["tests"].is_array() && t < doc["tests"].size()
                            ? &doc["tests"][t]
                            : nullptr;
      // The top-level tests array is matched to the interpretation's by index; when it has no
      // failure_reading there, null is passed on and the series finds its own reading.
      const json reading = top != nullptr && top->is_object() && top->contains("failure_reading")
                               ? (*top)["failure_reading"]
                               : json(nullptr);
      const std::string path = "interpretation.tests[" + std::to_string(t) + "]";
      if (const auto p = from_series(tests[t], reading, criterion, [&](const std::string& w) {
            return bad(path + ".series", w);
          })) {
        out.push_back(*p);
      }
      continue;
    }
    const json& p = f[criterion];
    double v[2];
    bool null = false;
    const char* names[2] = {key_in(p, kSigma3), key_in(p, kSigma1)};
    for (int k = 0; k < 2; ++k) {
      const std::string path = at + "." + criterion + "." + names[k];
      if (!p.is_object() || !p.contains(names[k])) throw bad(path, "missing");
      // A null stress leaves the test out, but the loop goes on, so the other key must still be
      // present and numeric or null.
      if (p[names[k]].is_null()) {
        null = true;
        continue;
      }
      if (!p[names[k]].is_number()) throw bad(path, "not a number");
      v[k] = p[names[k]].get<double>();
    }
    if (!null) out.push_back({v[0], v[1]});
  }
  return out;
}

std::vector<Point> read_points(std::string_view text, const std::string& file, const std::string& criterion) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Anything else, empty text included, goes to the CSV reader, which refuses text without a
  // header row.
  if (first != std::string_view::npos && text[first] == '{') return points_from_json(text, file, criterion);
  return points_from_csv(text, file);
}

}  // namespace velmor::results
