// SPDX-License-Identifier: GPL-3.0-or-later
// Raw reply bytes kept as text files: '#' starts a comment that runs to the end of the line,
// and every other token is one byte as two hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Throws std::runtime_error naming the file and line when the file cannot be read or holds a
// token that is not one byte, so a broken fixture fails its test with a clear message.
[[nodiscard]] std::vector<std::uint8_t> LoadHexFixture(const std::string& path);

// The same for bytes written in a test: "00 0A 01 01 # header".
[[nodiscard]] std::vector<std::uint8_t> HexBytes(std::string_view text);

}  // namespace testing_support
