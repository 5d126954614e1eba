// SPDX-License-Identifier: GPL-3.0-or-later
// Fault lines quote what a file said (keys, texts, paths), which may hold line breaks or other
// control bytes: escaped, every fault stays one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shim {

// "\n", "\r", "\t" and "\\" by name, other control bytes (C0 and DEL) as "\x01", and the C1
// controls of UTF-8 text by their code ("\x9b"), as the headless runner writes them.
[[nodiscard]] std::string OneLine(std::string_view text);

// The most characters of a value that a fault quotes: enough to recognise it, not a flood.
inline constexpr std::size_t kMaxQuotedCharacters = 64;

// `text` as a fault quotes it: its first kMaxQuotedCharacters characters, followed by "…" when
// there is more. A UTF-8 sequence is never split.
[[nodiscard]] std::string Quotable(std::string_view text);

}  // namespace shim
