// SPDX-License-Identifier: GPL-3.0-or-later
// Fault lines quote what a file said (keys, texts, paths): long enough to recognise it, short
// enough that one long value does not flood the line. Escaping is text/escape.h's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The most characters of a value that a fault quotes: enough to recognise it, not a flood.
inline constexpr std::size_t kMaxQuotedCharacters = 64;

// `text` as a fault quotes it: its first kMaxQuotedCharacters characters, followed by "…" when
// there is more. A UTF-8 sequence is never split.
[[nodiscard]] std::string Quotable(std::string_view text);

}  // namespace text
