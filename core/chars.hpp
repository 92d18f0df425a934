// Decimal text of binary floating-point numbers, and back, as the C++
// library's <charconv> writes and reads it:
//   shortest_chars(0.1f)        -> "0.1"        (fixed or scientific, whichever is shorter)
//   shortest_chars(1e20f)       -> "1e+20"      shortest_chars(123456789.f) -> "123456792"
//   scientific_chars(0.125f)    -> "1.25e-01"
//   fixed_chars(0.125, 2)       -> "0.12"       (the exact binary value, a tie to even)
//   fixed_chars(-INFINITY, 1)   -> "-inf"
// Every output writes numbers through these, so that a build whose C++
// library lacks floating-point <charconv> (the page's WebAssembly) writes the
// same characters: there, the shortest digits come from the Dragonbox
// algorithm of the {fmt} library and the fixed ones from printf's exact
// conversion.
#pragma once

#include <cstddef>
#include <charconv>

namespace velmor::core {

// Room for any text of shortest_chars and scientific_chars.
inline constexpr std::size_t kShortestSize = 24;

// Into buf (kShortestSize chars at least); returns the length.
std::size_t shortest_chars(float x, char* buf);
std::size_t scientific_chars(float x, char* buf);

// "%.*f" of x into [first, last); the end, or nullptr when it does not fit.
char* fixed_chars(char* first, char* last, double x, int decimals);

// A decimal number (no leading blank or '+'); as std::from_chars.
std::from_chars_result from_chars(const char* first, const char* last, double& value);

// The same functions by the portable route, whatever the build: checked
// against the library's own in the tests. Present when {fmt} is.
namespace portable {
bool available();
std::size_t shortest_chars(float x, char* buf);
std::size_t scientific_chars(float x, char* buf);
char* fixed_chars(char* first, char* last, double x, int decimals);
std::from_chars_result from_chars(const char* first, const char* last, double& value);
}  // namespace portable

}  // namespace velmor::core
