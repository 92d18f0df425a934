#include "text/ascii.hpp"

namespace velmor::text {
namespace {

// U+00C0..U+00FF without their accents.
const char* const kLatin1[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y"};

std::string transliterated(char32_t c) {
  if (c >= 0xC0 && c <= 0xFF) return kLatin1[c - 0xC0];
  switch (c) {
    case 0xA0: return " ";
    case 0xB0: return "deg";
    case 0xB2: return "2";
    case 0xB3: return "3";
    case 0xB5: return "u";
    case 0x2018: case 0x2019: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x2033: return "\"";
    case 0x2013: case 0x2014: case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x3C3: return "s";  // sigma
    case 0x3C6: return "phi";
    default: return "?";
  }
}

}  // namespace

std::string ascii(std::string_view text, bool keep_line_ends) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const bool control = b < 0x20 || b == 0x7F;
      const bool kept = keep_line_ends && (b == '\n' || b == '\r' || b == '\t');
      out += control && !kept ? ' ' : static_cast<char>(b);
      ++i;
      continue;
    }
    const int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    char32_t c = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : b & 0x1Fu;
    bool ok = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = (n & 0xC0u) == 0x80u;
      c = (c << 6) | (n & 0x3Fu);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += transliterated(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace velmor::text
