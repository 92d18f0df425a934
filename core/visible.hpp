// Text of a message as a terminal shows it: whatever bytes an input held,
// nothing in a message can move the cursor, retitle the window, cut the
// message short or hide a character the reader needs to see to mend the file.
#pragma once

#include <string>
#include <string_view>

namespace velmor {

// Every byte that is no printable part of valid UTF-8 as \xNN (a control
// character of C0, DEL, a NUL, a byte outside a valid sequence), a C1
// control and an invisible character (zero-width space and joiners,
// direction marks, line and paragraph separators, word joiner, the
// byte-order mark) as \u{XXXX}; a line feed too unless `lines` is set.
//   visible("12.5")            -> "12.5"
//   visible("\x1B[2J")         -> the 7 characters \x1b[2J (the escape byte as text)
//   visible("\xEF\xBB\xBF" "10") -> "\u{FEFF}10"
//   visible("A\0B")            -> "A\x00B"
//   visible("20\xB0" "C")      -> "20\xb0C" (a byte of another code page)
//   visible("Müller")          -> "Müller"
std::string visible(std::string_view bytes, bool lines = false);

}  // namespace velmor
