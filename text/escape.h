// SPDX-License-Identifier: GPL-3.0-or-later
// Text on its way to a terminal (the runner's boxes, the trace, the layer's fault lines): one
// line, control characters escaped C-style, so that nothing a drive or a file says can move
// the cursor, start a control sequence, reorder the line or split it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Whether a character must not reach a terminal as it is: the control characters (C0, DEL and
// C1), the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069)
// and the line and paragraph separators U+2028 and U+2029.
[[nodiscard]] bool IsUnsafeOnOutput(std::uint32_t code);

// Takes UTF-8 and gives UTF-8: "\r", "\n", "\t" and "\\" by name, the other control characters
// as "\x01" or "\x85" by their code; a byte that is no part of valid UTF-8 is written the same
// way, as "\xNN" of that byte, so nothing is lost and the line stays one line. The other unsafe
// characters are written as "\u202E", so that no text can reorder the line it is printed in.
[[nodiscard]] std::string EscapedForOutput(std::string_view utf8);

}  // namespace text
