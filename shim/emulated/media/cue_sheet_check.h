// SPDX-License-Identifier: GPL-3.0-or-later
// What libcue reads without a word but not as the sheet means it, checked line by line before
// the sheet goes to libcue: it cuts texts and names longer than it keeps, runs an unclosed quote
// (double or single) on into what follows, and takes any digits as an MM:SS:FF time. libcue stays
// the parser; this only looks at the lines' words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shim {

// The longest line libcue surely keeps whole: it cuts a quoted text at 1022 bytes.
inline constexpr std::size_t kMaxCueLineBytes = 1022;

// The first fault, "line 4: ...", or nothing when libcue may have the sheet.
[[nodiscard]] std::optional<std::string> CheckCueSheetLines(std::string_view sheet);

}  // namespace shim
