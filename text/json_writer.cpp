#include "text/json_writer.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/escape.hpp"

namespace velmor::text {

void JsonWriter::indent() {
  static constexpr std::string_view kBlanks = "                                                                ";
  std::size_t n = 2 * counts_.size();
  for (; n > kBlanks.size(); n -= kBlanks.size()) out_.put(kBlanks);
  out_.put(kBlanks.substr(0, n));
}

void JsonWriter::quoted(std::string_view s) {
  if (!is_utf8(s)) {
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
  out_.shortest(x);
}

}  // namespace velmor::text
