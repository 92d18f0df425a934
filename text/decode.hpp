// Text from the data file (title lines) decoded into UTF-8 for the outputs
// beside the report. Laboratory computers wrote titles in whatever one-byte
// code page they used; the report keeps those bytes, everything else needs
// Unicode. The conversion is iconv's, so any code page the C library knows
// can be named.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::text {

struct Decoded {
  std::string utf8;                // the text; an undecodable byte became U+FFFD
  std::vector<std::size_t> bad;    // 1-based positions of those bytes in the input
};

// The encoding used when none is named: "utf-8" when the whole data file is
// valid UTF-8 (plain ASCII is), else "windows-1252", the usual one-byte code
// page of older laboratory computers.
//   detected_encoding("ABC")          -> "utf-8"
//   detected_encoding("\xC3\x9C")     -> "utf-8"
//   detected_encoding("PR\xDC" "FUNG") -> "windows-1252"
std::string detected_encoding(std::string_view content);

// Whether iconv can convert from `name` to UTF-8 ("cp437", "latin1", ...).
bool known_encoding(const std::string& name);

// Whether the fixed-column file can be in `name`: every byte from 0x20 to
// 0x7E is one character, and the blank, the digits, the letters and the
// signs of a number (. + -) are themselves, as the numbers of the file are
// read. A national variant that shows \ as ¥ passes; UTF-16, UTF-32 and
// EBCDIC do not.
//   ascii_compatible("cp437") -> true       ascii_compatible("SHIFT_JIS") -> true
//   ascii_compatible("UTF-16") -> false     ascii_compatible("CP037") -> false
bool ascii_compatible(const std::string& name);

// `bytes` in `encoding` as UTF-8. A byte that cannot be decoded (or an
// incomplete sequence at the end) becomes U+FFFD and is listed in `bad`.
// Throws std::invalid_argument when iconv does not know the encoding.
//   decode("PR\xDC" "FUNG", "cp1252") -> {"PRÜFUNG", {}}
//   decode("\x81", "cp1252")          -> {"\uFFFD", {1}}
//   decode("A\xFF" "B", "utf-8")      -> {"A\uFFFDB", {2}}
Decoded decode(std::string_view bytes, const std::string& encoding);

// A text that starts with the byte-order mark of UTF-16 (FF FE or FE FF), as
// some Windows programs save an export or a sheet, as UTF-8 without the
// mark; empty for any other text.
//   utf16_text("\xFF\xFE" "A\0=\0") -> "A="     utf16_text("A=") -> nullopt
std::optional<std::string> utf16_text(std::string_view bytes);

// A text that arrives in pieces decoded exactly as decode() decodes it
// whole: a sequence cut at the end of a piece waits for the next piece, and
// a stateful encoding's shift state carries on. Throws std::invalid_argument
// when iconv does not know the encoding.
class Decoder {
 public:
  explicit Decoder(const std::string& encoding);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  // The next piece: its UTF-8 appended to `utf8`, the positions of bytes
  // that could not be decoded (1-based, counted from the first piece) to
  // `bad`.
  void feed(std::string_view bytes, std::string& utf8, std::vector<std::size_t>* bad = nullptr);
  // The end of the text: a sequence left incomplete becomes U+FFFD.
  void finish(std::string& utf8, std::vector<std::size_t>* bad = nullptr);

 private:
  void run(std::string_view input, std::size_t at, bool last, std::string& utf8, std::vector<std::size_t>* bad);
  void* cd_;
  bool utf8_;              // the encoding is UTF-8: ASCII bytes stand for themselves wherever they are
  std::string pending_;    // what the last piece left undecided at its end
  std::size_t base_ = 0;   // position of the first pending byte in the whole text
};

}  // namespace velmor::text
