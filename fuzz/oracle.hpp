// Judges of what a fuzz target produced. They are compiled without the
// fuzzer's coverage instrumentation: their branches say nothing about the
// program, so they must neither steer the fuzzer nor slow it.
#pragma once

#include <string_view>

namespace fuzz {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF, no sequence cut short.
//   valid_utf8("PR\xC3\x9C" "FUNG") -> true     valid_utf8("PR\xDC" "FUNG") -> false
bool valid_utf8(std::string_view s);

// A well-formed XML document (tinyxml2's parser).
bool xml_well_formed(std::string_view s);

// A JSON text (nlohmann's parser, without building the document).
bool json_accepted(std::string_view s);

}  // namespace fuzz
