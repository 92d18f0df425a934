// A TOML file of the laboratory (the INFO file, the test sheet of an import)
// as ASCII for the TOML parser, which is kept away from its checks of
// non-ASCII text: those are not safe for every byte sequence.
#pragma once

#include <string>
#include <string_view>

namespace velmor::text {

// Inside a string every non-ASCII character becomes its escape \uXXXX (a
// literal string '...' becomes the basic string of the same text, so that it
// can hold escapes); elsewhere, in comments and in what would be refused
// anyway, it becomes `transliterate` of it ("?" without one). Lines keep
// their numbers; the parser gives the strings back in UTF-8. A byte that is
// not UTF-8 is U+FFFD.
//   toml_ascii("a = \"Müller\"", nullptr) -> "a = \"M\\u00FCller\""
//   toml_ascii("a = 'x\"y' # ü", nullptr)  -> "a = \"x\\\"y\" # ?"
std::string toml_ascii(std::string_view raw, std::string (*transliterate)(std::string_view));

}  // namespace velmor::text
