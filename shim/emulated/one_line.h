// Fault lines quote what a file said (keys, texts, paths), which may hold line breaks or other
// control bytes: escaped, every fault stays one line.
#pragma once

#include <string>
#include <string_view>

namespace shim {

// "\n", "\r", "\t" and "\\" by name, other control bytes (C0 and DEL) as "\x01".
[[nodiscard]] std::string OneLine(std::string_view text);

}  // namespace shim
