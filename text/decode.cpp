#include "text/decode.hpp"

#include "text/escape.hpp"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace velmor::text {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One conversion descriptor to UTF-8, closed on every path.
class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};


}  // namespace

bool known_encoding(const std::string& name) { return !name.empty() && Converter(name).ok(); }

bool ascii_compatible(const std::string& name) {
  if (!known_encoding(name)) return false;
  // Byte by byte, so that a two-byte unit cannot pass for two characters.
  for (int c = 0x20; c <= 0x7E; ++c) {
    const std::string byte(1, static_cast<char>(c));
    const Decoded d = decode(byte, name);
    const bool must_be_itself = c == ' ' || c == '.' || c == '+' || c == '-' || (c >= '0' && c <= '9') ||
                                (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!d.bad.empty() || d.utf8.empty() || (must_be_itself && d.utf8 != byte)) return false;
  }
  return true;
}

namespace {

// "UTF-8", "utf8", "Utf_8"...
bool names_utf8(const std::string& encoding) {
  std::string n;
  for (char c : encoding) {
    if (c != '-' && c != '_') n += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return n == "utf8";
}

}  // namespace

Decoder::Decoder(const std::string& encoding)
    : cd_(iconv_open("UTF-8", encoding.c_str())), utf8_(names_utf8(encoding)) {
  if (cd_ == reinterpret_cast<void*>(-1)) throw std::invalid_argument("unknown encoding '" + encoding + "'");
}

Decoder::~Decoder() { iconv_close(static_cast<iconv_t>(cd_)); }

void Decoder::feed(std::string_view bytes, std::string& utf8, std::vector<std::size_t>* bad) {
  std::string joined;
  std::string_view input = bytes;
  if (!pending_.empty()) {
    joined = std::move(pending_);
    pending_.clear();
    joined.append(bytes);
    input = joined;
  }
  if (!utf8_) return run(input, base_, false, utf8, bad);
  // UTF-8 is decoded without state, and an ASCII byte is never part of a
  // multi-byte sequence: ASCII is copied as it is, and each run of other
  // bytes is converted on its own, which gives what converting the whole
  // gives. A run at the end of the piece may go on in the next one.
  const std::size_t at = base_;
  std::size_t i = 0;
  while (i < input.size()) {
    std::size_t j = i;
    while (j < input.size() && static_cast<unsigned char>(input[j]) < 0x80) ++j;
    utf8.append(input.substr(i, j - i));
    if (j == input.size()) break;
    std::size_t k = j;
    while (k < input.size() && static_cast<unsigned char>(input[k]) >= 0x80) ++k;
    if (k == input.size()) {
      pending_.assign(input.substr(j));
      base_ = at + j;
      return;
    }
    run(input.substr(j, k - j), at + j, true, utf8, bad);
    i = k;
  }
  base_ = at + input.size();
}

void Decoder::finish(std::string& utf8, std::vector<std::size_t>* bad) {
  const std::string input = std::move(pending_);
  pending_.clear();
  run(input, base_, true, utf8, bad);
  base_ += input.size();
}

// Converts `input`, which starts at position `at` of the whole text; the
// end of the text when `last`, else an incomplete sequence at its end is
// kept for the next piece.
void Decoder::run(std::string_view input, std::size_t at, bool last, std::string& utf8,
                  std::vector<std::size_t>* bad) {
  const auto cd = static_cast<iconv_t>(cd_);
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  char buf[512];
  for (;;) {
    if (in_left == 0 && !last) break;
    char* out = buf;
    std::size_t out_left = sizeof buf;
    // With no input left, a final call flushes a stateful encoding's shift state.
    const std::size_t r = in_left > 0 ? iconv(cd, &in, &in_left, &out, &out_left)
                                      : iconv(cd, nullptr, nullptr, &out, &out_left);
    const int err = errno;
    utf8.append(buf, static_cast<std::size_t>(out - buf));
    if (r != static_cast<std::size_t>(-1)) {
      if (in_left == 0 && out == buf) break;
      continue;
    }
    if (err == E2BIG) continue;
    if (in_left == 0) break;
    const auto done = static_cast<std::size_t>(in - input.data());
    if (err == EINVAL && !last) {
      // Cut by the end of the piece: the rest of it comes with the next one.
      pending_.assign(in, in_left);
      base_ = at + done;
      return;
    }
    // EILSEQ, or EINVAL at the very end (or anything else): the byte at `in`
    // is not decodable; it is replaced and the conversion starts again after it.
    if (bad != nullptr) bad->push_back(at + done + 1);
    utf8 += kReplacement;
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (!last) base_ = at + input.size();
}

Decoded decode(std::string_view bytes, const std::string& encoding) {
  Decoder decoder(encoding);
  Decoded d;
  d.utf8.reserve(bytes.size());
  decoder.feed(bytes, d.utf8, &d.bad);
  decoder.finish(d.utf8, &d.bad);
  return d;
}

std::optional<std::string> utf16_text(std::string_view bytes) {
  if (bytes.substr(0, 2) != "\xFF\xFE" && bytes.substr(0, 2) != "\xFE\xFF") return std::nullopt;
  // iconv's UTF-16 reads the mark for the byte order and drops it.
  return decode(bytes, "UTF-16").utf8;
}

std::string detected_encoding(std::string_view content) {
  if (is_utf8(content)) return "utf-8";
  return "windows-1252";
}

}  // namespace velmor::text
