// A box's text as the headless runner prints it: one line, control bytes escaped C-style.
#pragma once

#include <string>
#include <string_view>

namespace app {

// "\r", "\n", "\t" and "\\" by name, other control bytes (C0, DEL and C1) as "\x01"; the
// printable ISO-8859-1 characters are written in UTF-8.
[[nodiscard]] std::string EscapedForOutput(std::string_view latin1);

}  // namespace app
