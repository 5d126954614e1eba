// SPDX-License-Identifier: GPL-3.0-or-later
// A box's text as the headless runner prints it: one line, control characters escaped C-style.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Takes UTF-8 and gives UTF-8: "\r", "\n", "\t" and "\\" by name, the other control characters
// (C0, DEL and C1) as "\x01" or "\x85" by their code; a byte that is no part of valid UTF-8 is
// written the same way, as "\xNN" of that byte, so nothing is lost and the line stays one line.
[[nodiscard]] std::string EscapedForOutput(std::string_view utf8);

}  // namespace app
