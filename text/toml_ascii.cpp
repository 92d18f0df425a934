#include "text/toml_ascii.hpp"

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


}  // namespace velmor::text
