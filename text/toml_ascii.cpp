#include "text/toml_ascii.hpp"

#include <cctype>
#include <cstdio>

#include "text/escape.hpp"

namespace velmor::text {
namespace {

// A code point of valid UTF-8 from `i` on; `i` moves past it.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t cp = more == 0 ? lead : lead & (0x3F >> more);
  for (int k = 1; k <= more && i + static_cast<std::size_t>(k) < s.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  }
  i += static_cast<std::size_t>(more) + 1;
  return cp;
}

}  // namespace

std::string toml_ascii(std::string_view raw, std::string (*transliterate)(std::string_view)) {
  // Outside strings a character only shows in a refusal or a comment.
  auto outside = [&](std::string_view seq) { return transliterate != nullptr ? transliterate(seq) : std::string("?"); };
  const std::string utf8 = utf8_valid(raw);
  const std::string_view s = utf8;
  std::string o;
  o.reserve(s.size());
  enum class In { value, basic, literal, comment } in = In::value;
  auto escape = [&](char32_t cp) {
    char buf[16];
    if (cp <= 0xFFFF) std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
    else std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(cp));
    o += buf;
  };
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const char32_t cp = next_code_point(s, i);
    const std::string_view seq = s.substr(at, i - at);
    if (cp == '\n') in = In::value;  // a string left open is refused by its line
    switch (in) {
      case In::value:
        if (cp == '"') in = In::basic;
        if (cp == '#') in = In::comment;
        if (cp == '\'') {
          in = In::literal;
          o += '"';
          continue;
        }
        o += cp < 0x80 ? std::string(seq) : outside(seq);
        break;
      case In::comment:
        o += cp < 0x80 ? std::string(seq) : outside(seq);
        break;
      case In::basic:
        if (cp >= 0x80) {
          escape(cp);
          break;
        }
        o += seq;
        if (cp == '"') in = In::value;
        if (cp == '\\' && i < s.size()) {
          // The escaped character as it is; a non-ASCII one is no escape of
          // TOML and stays refused as one.
          const std::size_t e = i;
          const char32_t next = next_code_point(s, i);
          o += next < 0x80 ? std::string(s.substr(e, i - e)) : std::string("?");
        }
        break;
      case In::literal:
        if (cp == '\'') {
          in = In::value;
          o += '"';
        } else if (cp == '"' || cp == '\\') {
          o += '\\';
          o += static_cast<char>(cp);
        } else if (cp >= 0x80) {
          escape(cp);
        } else {
          o += seq;
        }
        break;
    }
  }
  return o;
}


namespace {

// A flat TOML file: table headers, lines of key = one-line value and
// comments. Every line is checked against that grammar before the TOML
// library sees the text: its parser asserts (and in a release build assumes)
// things that malformed input breaks, so it only ever reads lines of this
// shape, and names the faults (duplicate keys, a day 31 in April, ...) that
// only it can see.
class Shape {
 public:
  Shape(std::string_view line, std::size_t number, const char* kind, bool arrays)
      : l_(line), number_(number), kind_(kind), arrays_(arrays) {}

  void check() {
    blanks();
    if (at_end() || l_[i_] == '#') return;
    if (l_[i_] == '[') {
      ++i_;
      // [[name]]: one table of a list of them, where the file has lists.
      const bool list = arrays_ && !at_end() && l_[i_] == '[';
      if (list) ++i_;
      blanks();
      if (at_end() || l_[i_] == ']' || !key_start()) refuse("a table header needs a name");
      key();
      if (at_end() || l_[i_] != ']' || (list && (i_ + 1 >= l_.size() || l_[i_ + 1] != ']'))) {
        refuse(arrays_ ? "a table header is a name in double brackets, such as [[test]]"
                       : "a table header is a name in brackets, such as [test.2]");
      }
      i_ += list ? 2 : 1;
    } else {
      if (!key_start()) refuse("a line is a [table] header, key = value or a # comment");
      const std::size_t k = i_;
      key();
      name_ = std::string(l_.substr(k, i_ - k));
      while (!name_.empty() && (name_.back() == ' ' || name_.back() == '\t')) name_.pop_back();
      if (at_end() || l_[i_] != '=') refuse("a line is a [table] header, key = value or a # comment");
      ++i_;
      blanks();
      value();
    }
    blanks();
    if (!at_end() && l_[i_] != '#') {
      refuse(name_.empty() ? std::string("only a # comment may follow a table header")
                           : name_ + ": only a # comment may follow the value");
    }
  }

  [[noreturn]] void refuse_here(const std::string& what) const { refuse(what); }

 private:
  [[noreturn]] void refuse(const std::string& what) const {
    throw FlatTomlProblem{number_, std::string("not ") + kind_ + ": " + what};
  }
  bool at_end() const { return i_ >= l_.size(); }
  static bool bare(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  bool key_start() const { return !at_end() && (bare(l_[i_]) || l_[i_] == '"' || l_[i_] == '\''); }
  void blanks() {
    while (!at_end() && (l_[i_] == ' ' || l_[i_] == '\t')) ++i_;
  }
  std::size_t digits() {
    const std::size_t from = i_;
    while (!at_end() && digit(l_[i_])) ++i_;
    return i_ - from;
  }
  // key := simple ( . simple )*, simple := bare | "basic" | 'literal';
  // blanks after the key are taken too.
  void key() {
    for (;;) {
      if (!key_start()) refuse("a key is letters, digits, _ and -, or a quoted name");
      if (l_[i_] == '"' || l_[i_] == '\'') {
        quoted("a key");
      } else {
        while (!at_end() && bare(l_[i_])) ++i_;
      }
      blanks();
      if (at_end() || l_[i_] != '.') return;
      ++i_;
      blanks();
    }
  }
  // A one-line string; a basic string's escapes are those TOML defines.
  void quoted(const std::string& what) {
    const char quote = l_[i_++];
    for (;;) {
      if (at_end()) refuse(what + " needs its closing quote");
      const char c = l_[i_];
      if (c == quote) {
        ++i_;
        return;
      }
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
        refuse(what + " holds a control character");
      }
      ++i_;
      if (c != '\\' || quote == '\'') continue;
      if (at_end()) refuse(what + " needs its closing quote");
      const char e = l_[i_++];
      const std::size_t hex = e == 'u' ? 4 : e == 'U' ? 8 : 0;
      if (hex == 0 && std::string_view("btnfr\"\\").find(e) == std::string_view::npos) {
        refuse(what + " holds an unknown escape \\" + std::string(1, e));
      }
      for (std::size_t n = 0; n < hex; ++n, ++i_) {
        if (at_end() || !std::isxdigit(static_cast<unsigned char>(l_[i_]))) {
          refuse(what + " holds an escape \\" + std::string(1, e) + " without its hexadecimal digits");
        }
      }
    }
  }
  // value := string | number | yyyy-mm-dd | { key = value, ... } (one line,
  // one level: the stage numbers of a test, stages = { shear = 4 }) | with
  // `arrays`, [ value, ... ] of strings, numbers and dates on one line (the
  // exports or stage numbers of a consolidation in several stages).
  void value(bool nested = false, bool listed = false) {
    const std::string kinds = name_ + " must be a string, a number or a date";
    if (at_end() || l_[i_] == '#') refuse(name_ + " has no value");
    if (l_[i_] == '[' && arrays_ && !listed) {
      ++i_;
      blanks();
      if (!at_end() && l_[i_] == ']') {
        ++i_;
        return;
      }
      for (;;) {
        if (!at_end() && (l_[i_] == '{' || l_[i_] == '[')) refuse(name_ + ": a list holds strings or numbers");
        value(true, true);
        blanks();
        if (!at_end() && l_[i_] == ',') {
          ++i_;
          blanks();
          continue;
        }
        if (at_end() || l_[i_] != ']') refuse(name_ + ": a list in brackets ends with ] on its line");
        ++i_;
        return;
      }
    }
    if (l_[i_] == '{') {
      if (nested) refuse(name_ + ": a table in braces holds no table in braces");
      ++i_;
      blanks();
      if (!at_end() && l_[i_] == '}') {
        ++i_;
        return;
      }
      for (;;) {
        key();
        if (at_end() || l_[i_] != '=') refuse(name_ + ": a table in braces holds key = value, separated by commas");
        ++i_;
        blanks();
        value(true);
        blanks();
        if (!at_end() && l_[i_] == ',') {
          ++i_;
          blanks();
          continue;
        }
        if (at_end() || l_[i_] != '}') refuse(name_ + ": a table in braces ends with } on its line");
        ++i_;
        return;
      }
    }
    if (l_.substr(i_, 3) == "\"\"\"" || l_.substr(i_, 3) == "'''") refuse(name_ + " must be on one line");
    if (l_[i_] == '"' || l_[i_] == '\'') {
      quoted(name_);
      return;
    }
    const std::size_t from = i_;
    if (l_[i_] == '+' || l_[i_] == '-') ++i_;
    const std::size_t whole = digits();
    if (whole == 0) refuse(kinds);
    if (whole == 4 && i_ - from == 4 && !at_end() && l_[i_] == '-') {
      ++i_;
      if (digits() != 2 || at_end() || l_[i_] != '-') refuse(kinds);
      ++i_;
      if (digits() != 2) refuse(kinds);
      return;
    }
    if (!at_end() && l_[i_] == '.') {
      ++i_;
      if (digits() == 0) refuse(kinds);
    }
    if (!at_end() && (l_[i_] == 'e' || l_[i_] == 'E')) {
      ++i_;
      if (!at_end() && (l_[i_] == '+' || l_[i_] == '-')) ++i_;
      if (digits() == 0) refuse(kinds);
    }
  }

  std::string_view l_;
  std::size_t number_;
  const char* kind_;
  bool arrays_;
  std::size_t i_ = 0;
  std::string name_;
};

}  // namespace

std::optional<FlatTomlProblem> flat_toml_problem(std::string_view text, const char* kind, bool arrays) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++line) {
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(i, end - i);
    i = end + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    try {
      if (l.find('\r') != std::string_view::npos) Shape(l, line, kind, arrays).refuse_here("a carriage return inside a line");
      Shape(l, line, kind, arrays).check();
    } catch (const FlatTomlProblem& p) {
      return p;
    }
  }
  return std::nullopt;
}


}  // namespace velmor::text
