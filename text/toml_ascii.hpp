// A TOML file of the laboratory (the INFO file, the test sheet of an import)
// as ASCII for the TOML parser, which is kept away from its checks of
// non-ASCII text: those are not safe for every byte sequence.
#pragma once

#include <cstddef>
#include <optional>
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

// The first line of `text` (ASCII, as toml_ascii makes it) that is not of a
// flat TOML file: a [table] header ([[table]] too with `arrays`), key = a
// one-line value (a string, a number, a date, a table in braces of such
// values on the line, or with `arrays` a list in brackets of them) or a #
// comment. The TOML
// parser asserts things that malformed input breaks, so it only ever reads
// lines of this shape. `kind` names the file in the message, with its article.
//   flat_toml_problem("a = 1\nb = \"x", "an INFO file", false)
//     -> {2, "not an INFO file: b needs its closing quote"}
struct FlatTomlProblem {
  std::size_t line = 0;
  std::string what;
};
std::optional<FlatTomlProblem> flat_toml_problem(std::string_view text, const char* kind, bool arrays);

}  // namespace velmor::text
