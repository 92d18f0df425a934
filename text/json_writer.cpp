#include "text/json_writer.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/escape.hpp"

#include <nlohmann/json.hpp>

namespace velmor::text {
namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    unsigned cp = 0;
    if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
    else return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

}  // namespace

std::size_t json_number(float x, char* buf) {
  char t[32];
  const auto r = std::to_chars(t, t + sizeof t, x);
  // The text's digits as an integer m and a power of ten e: x's text is m·10^e.
  const char* p = t;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::uint64_t m = 0;
  int digits = 0, e = 0;
  bool point = false, exponent = false;
  for (; p < r.ptr; ++p) {
    if (*p >= '0' && *p <= '9') {
      m = m * 10 + static_cast<unsigned>(*p - '0');
      ++digits;
      if (point) --e;
    } else if (*p == '.') {
      point = true;
    } else {  // 'e', a sign and the digits of the exponent
      exponent = true;
      int v = 0;
      for (const char* q = p + 2; q < r.ptr; ++q) v = v * 10 + (*q - '0');
      e += p[1] == '-' ? -v : v;
      break;
    }
  }
  if (!point && !exponent) {  // an integer
    if (m == 0) {  // -0 too
      buf[0] = '0';
      return 1;
    }
    const auto n = static_cast<std::size_t>(r.ptr - t);
    std::memcpy(buf, t, n);
    return n;
  }
  // The decimal text read back as a double and written the way the document
  // has always written doubles (nlohmann's formatting: at least one digit
  // after the point, exponents as e+XX; its digits are not always the
  // shortest, e.g. 1.9824600000000001). With at most 15 digits and a power
  // of ten up to 10^22, both m and 10^|e| are exact doubles, so one
  // multiplication or division rounds once, as reading the text does.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double d = 0;
  if (digits <= 15 && e >= -22 && e <= 22) {
    const double md = static_cast<double>(m);
    const double pow10 = kPow10[e >= 0 ? e : -e];
    d = e >= 0 ? md * pow10 : md / pow10;
    // The double's shortest digits are then m itself unless m 10^e lies
    // near the middle between d and a neighbour, where the formatting's
    // approximate boundaries may miss it. How far from d m 10^e lies,
    // exactly: the rounding error of a product, and the remainder of a
    // division, are doubles that a fused multiply-add gives without rounding
    // (m 10^e - d, and m - d 10^-e = 10^-e (m 10^e - d)). Within 0.496 of a
    // unit in the last place of d (and d not a power of two, whose lower
    // neighbour is nearer) the digits are m's: checked against the
    // formatting itself for every float.
    const double off = e >= 0 ? std::fma(md, pow10, -d) : std::fma(-d, pow10, md);
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const std::uint64_t biased = bits >> 52;  // d > 0: no sign bit
    if ((bits & ((std::uint64_t{1} << 52) - 1)) != 0 && biased > 52) {
      const double ulp = std::bit_cast<double>((biased - 52) << 52);
      if (std::fabs(off) < 0.49609375 * ulp * (e >= 0 ? 1.0 : pow10)) {
        char* first = buf;
        if (negative) *first++ = '-';
        const int k = static_cast<int>(std::to_chars(first, first + 20, m).ptr - first);
        char* end = nlohmann::detail::dtoa_impl::format_buffer(first, k, e, -4, 15);
        return static_cast<std::size_t>(end - buf);
      }
    }
    if (negative) d = -d;
  } else {
    std::from_chars(t, r.ptr, d);
  }
  char* end = nlohmann::detail::to_chars(buf, buf + 32, d);
  return static_cast<std::size_t>(end - buf);
}

void JsonWriter::indent() {
  static constexpr std::string_view kBlanks = "                                                                ";
  std::size_t n = 2 * counts_.size();
  for (; n > kBlanks.size(); n -= kBlanks.size()) out_.put(kBlanks);
  out_.put(kBlanks.substr(0, n));
}

void JsonWriter::quoted(std::string_view s) {
  if (!valid_utf8(s)) {
    const std::string valid = utf8_valid(s);
    quoted(valid);
    return;
  }
  static const char hex[] = "0123456789abcdef";
  out_.put('"');
  std::size_t run = 0;  // start of the bytes copied as they are
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.put(s.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out_.put("\\\""); break;
      case '\\': out_.put("\\\\"); break;
      case '\b': out_.put("\\b"); break;
      case '\f': out_.put("\\f"); break;
      case '\n': out_.put("\\n"); break;
      case '\r': out_.put("\\r"); break;
      case '\t': out_.put("\\t"); break;
      default: {
        const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out_.put(std::string_view(u, 6));
      }
    }
  }
  out_.put(s.substr(run));
  out_.put('"');
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  if (counts_.back()++ != 0) out_.put(',');
  out_.put('\n');
  indent();
}

void JsonWriter::open(char bracket) {
  before_value();
  out_.put(bracket);
  counts_.push_back(0);
}

void JsonWriter::begin_object() { open('{'); }

void JsonWriter::begin_array() { open('['); }

void JsonWriter::close(char bracket) {
  const int n = counts_.back();
  counts_.pop_back();
  if (n > 0) {
    out_.put('\n');
    indent();
  }
  out_.put(bracket);
}

void JsonWriter::end_object() { close('}'); }

void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view k) {
  before_value();
  quoted(k);
  out_.put(": ");
  after_key_ = true;
}

void JsonWriter::string(std::string_view v) {
  before_value();
  quoted(v);
}

void JsonWriter::integer(long long v) {
  before_value();
  out_.integer(v);
}

void JsonWriter::boolean(bool v) {
  before_value();
  out_.put(v ? "true" : "false");
}

void JsonWriter::null() {
  before_value();
  out_.put("null");
}

void JsonWriter::number(float x) {
  before_value();
  if (!std::isfinite(x)) {
    out_.put("null");
    return;
  }
  char b[32];
  out_.put(std::string_view(b, json_number(x, b)));
}

}  // namespace velmor::text
