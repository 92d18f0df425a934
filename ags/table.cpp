/*
 * Builds the AGS4 file text from tables: each table with rows gives a GROUP line, HEADING, UNIT
 * and TYPE lines for the headings it writes, and a DATA line per row. written() picks, in the
 * dictionary's order, every heading not marked when_given plus those that some row gives a
 * non-empty value; serialise reads every row by those same headings, so each DATA line matches the
 * HEADING line field for field.
 */
#include "ags/table.hpp"

#include <algorithm>

namespace velmor::ags {
namespace {

// A file line: every field quoted, inner quotes doubled.
std::string line(const char* kind, const std::vector<std::string>& fields) {
  std::string s = std::string("\"") + kind + "\"";
  for (const std::string& f : fields) {
    s += ",\"";
    // A quote inside a field is doubled: a"b is written "a""b".
    for (char c : f) s += c == '"' ? std::string("\"\"") : std::string(1, c);
    s += '"';
  }
  return s + "\r\n";
}

// The headings of a table that are written, in the dictionary's order.
std::vector<const Heading*> written(const Table& t) {
  std::vector<const Heading*> out;
  for (const Heading& h : t.group->headings) {
    const bool given = std::any_of(t.rows.begin(), t.rows.end(), [&](const Row& r) {
      const auto v = r.find(std::string(h.name));
      return v != r.end() && !v->second.empty();
    });
    if (!h.when_given || given) out.push_back(&h);
  }
  return out;
}

}  // namespace

std::string serialise(const std::vector<const Table*>& tables) {
  std::string out;
  for (const Table* t : tables) {
    if (t->rows.empty()) continue;
    // The blank line goes before every group but the first written, so a table skipped for having
    // no rows adds none.
    if (!out.empty()) out += "\r\n";
    const std::vector<const Heading*> headings = written(*t);
    std::vector<std::string> names, units, types;
    for (const Heading* h : headings) {
      names.emplace_back(h->name);
      units.emplace_back(h->unit);
      types.emplace_back(h->type);
    }
    out += line("GROUP", {std::string(t->group->name)});
    out += line("HEADING", names);
    out += line("UNIT", units);
    out += line("TYPE", types);
    for (const Row& r : t->rows) {
      std::vector<std::string> fields;
      for (const Heading* h : headings) {
        const auto v = r.find(std::string(h->name));
        fields.push_back(v == r.end() ? "" : v->second);
      }
      out += line("DATA", fields);
    }
  }
  return out;
}

}  // namespace velmor::ags
