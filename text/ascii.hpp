// Text for an AGS4 file, which holds printable ASCII only.
#pragma once

#include <string>
#include <string_view>

namespace velmor::text {

// Text as printable ASCII: accented Latin letters lose their accent, a few
// typographic signs get their ASCII form, anything else (and a byte that is
// not UTF-8) becomes '?', control characters become blanks; with
// `keep_line_ends` tabs and line ends stay.
//   ascii("Müller – Ø 38 mm") -> "Muller - O 38 mm"
std::string ascii(std::string_view text, bool keep_line_ends = false);

}  // namespace velmor::text
