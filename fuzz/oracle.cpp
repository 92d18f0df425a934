#include "fuzz/oracle.hpp"

#include <tinyxml2.h>

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>

namespace fuzz {
namespace {

// A character pointer of a type of this file's own: the JSON parser is a
// template, and instantiated with plain pointers it would be merged at link
// time with the program's own, instrumented, instance.
struct Chars {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* p;
  reference operator*() const { return *p; }
  Chars& operator++() {
    ++p;
    return *this;
  }
  Chars operator++(int) { return Chars{p++}; }
  bool operator==(const Chars& o) const { return p == o.p; }
  bool operator!=(const Chars& o) const { return p != o.p; }
};

}  // namespace

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* const end = p + s.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    // The second byte's range depends on the first (RFC 3629, section 4).
    unsigned lo = 0x80, hi = 0xBF;
    int more = 0;
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c == 0xE0) more = 2, lo = 0xA0;
    else if (c == 0xED) more = 2, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) more = 2;
    else if (c == 0xF0) more = 3, lo = 0x90;
    else if (c == 0xF4) more = 3, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) more = 3;
    else return false;
    if (end - p <= more) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int k = 2; k <= more; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
    }
    p += more + 1;
  }
  return true;
}

bool xml_well_formed(std::string_view s) {
  tinyxml2::XMLDocument doc;
  return doc.Parse(s.data(), s.size()) == tinyxml2::XML_SUCCESS;
}

bool json_accepted(std::string_view s) {
  return nlohmann::json::accept(Chars{s.data()}, Chars{s.data() + s.size()});
}

}  // namespace fuzz
