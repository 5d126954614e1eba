// SPDX-License-Identifier: GPL-3.0-or-later
// Reply bytes kept as text, as the test fixtures keep them: '#' starts a comment that runs to
// the end of the line, every other token is one byte as two hexadecimal digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace text {

// The bytes, or the line and token that are not a byte (the token quoted only when it is a few
// printable characters), or that there are more than maxBytes.
[[nodiscard]] std::variant<std::vector<std::uint8_t>, std::string> ParseHexText(
    std::span<const std::uint8_t> text, std::size_t maxBytes);

}  // namespace text
