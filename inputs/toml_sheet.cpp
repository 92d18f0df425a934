#include "inputs/toml_sheet.hpp"

#include <cmath>
#include <cstdio>

#include "inputs/delimited.hpp"
#include "text/decode.hpp"
#include "text/escape.hpp"
#include "text/toml_ascii.hpp"

namespace velmor::inputs {

TomlSheet::TomlSheet(std::string_view raw, std::string name, const char* kind, bool arrays,
                     std::string (*transliterate)(std::string_view))
    : name_(std::move(name)) {
  // Saved as UTF-16 (an editor of Windows may) or with the byte-order mark
  // of UTF-8: the same text.
  std::string wide;
  if (auto utf8 = text::utf16_text(raw)) {
    wide = std::move(*utf8);
    raw = wide;
  } else if (raw.substr(0, 3) == "\xEF\xBB\xBF") {
    raw.remove_prefix(3);
  }
  if (const std::size_t at = overlong_line(raw)) fail_at_line(at, overlong_line_words(raw, at));
  // A control byte is no text of a laboratory: refused with its line before
  // anything would make a blank of it.
  std::size_t line = 1;
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n') ++line;
    if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      fail_at_line(line, std::string("not ") + kind + ": a control character (byte " + hex + ")");
    }
  }
  // The parser reads ASCII only, which keeps it away from its checks of
  // non-ASCII blanks, not safe for every byte sequence; the strings come
  // back in UTF-8 as written.
  const std::string ascii_text = text::toml_ascii(raw, transliterate);
  if (const auto bad = text::flat_toml_problem(ascii_text, kind, arrays)) fail_at_line(bad->line, bad->what);
  try {
    doc_ = toml::parse(ascii_text, name_);
  } catch (const toml::parse_error& e) {
    fail(e.source(), "not a TOML file: " + std::string(e.description()));
  }
}

void TomlSheet::fail(const toml::source_region& where, const std::string& what) const {
  const auto line = where.begin.line;
  throw InputError(name_, line > 0 ? line : 1, line > 0 ? where.begin.column : 0, what);
}

void TomlSheet::fail_at_line(std::size_t line, const std::string& what) const {
  throw InputError(name_, line > 0 ? line : 1, 0, what);
}

const toml::source_region& TomlSheet::where(const toml::key& k, const toml::node& value) {
  return k.source().begin.line ? k.source() : value.source();
}

const char* TomlSheet::kind_of(const toml::node& n) {
  if (n.is_string()) return "a text";
  if (n.is_boolean()) return "true or false";
  if (n.is_array()) return "a list";
  if (n.is_table()) return "a table";
  if (n.is_date() || n.is_time() || n.is_date_time()) return "a date or time";
  return "a number";
}

std::string TomlSheet::text(const toml::node& n, const std::string& path, const char* goes_into) const {
  const auto* s = n.as_string();
  if (s == nullptr) fail(n.source(), path + " must be a text in quotes, not " + kind_of(n));
  if (!text::is_utf8(s->get())) fail(n.source(), path + " is not UTF-8 text");
  if (text::has_control(s->get())) {
    fail(n.source(), path + " holds a control character (a NUL, a line feed, a tab, an escape such as \\u0007): "
                            "only printable text goes into " + goes_into);
  }
  return s->get();
}

double TomlSheet::number(const toml::node& n, const std::string& path) const {
  double v = 0;
  if (const auto* i = n.as_integer()) {
    v = static_cast<double>(i->get());
  } else if (const auto* f = n.as_floating_point()) {
    v = f->get();
  } else {
    fail(n.source(), path + " must be a number, not " + kind_of(n));
  }
  if (!std::isfinite(v)) fail(n.source(), path + " must be a finite number");
  return v;
}

long long TomlSheet::integer(const toml::node& n, const std::string& path) const {
  if (const auto* i = n.as_integer()) return i->get();
  fail(n.source(), path + " must be a whole number, not " +
                       (n.is_floating_point() ? std::string("a number with decimals") : kind_of(n)));
}

std::string TomlSheet::date(const toml::node& n, const std::string& path) const {
  if (const auto* d = n.as_date()) {
    const toml::date v = d->get();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(v.year) % 10000,
                  static_cast<int>(v.month), static_cast<int>(v.day));
    return buf;
  }
  const std::string s = text(n, path, "the test report");
  // yyyy-mm-dd with a month 01..12 and a day 01..31.
  bool shape = s.size() == 10;
  for (std::size_t i = 0; shape && i < s.size(); ++i) {
    shape = (i == 4 || i == 7) ? s[i] == '-' : (s[i] >= '0' && s[i] <= '9');
  }
  const int month = shape ? (s[5] - '0') * 10 + (s[6] - '0') : 0;
  const int day = shape ? (s[8] - '0') * 10 + (s[9] - '0') : 0;
  if (month < 1 || month > 12 || day < 1 || day > 31) fail(n.source(), path + " must be a date yyyy-mm-dd");
  return s;
}

}  // namespace velmor::inputs
