// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/hex_fixture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <variant>

#include "text/hex_text.h"

namespace testing_support {

// Turns hexadecimal text into bytes, taken either from a file read whole or from a string in the
// test. Both ways end in text::ParseHexText, which answers with a variant. A string in it is a
// fault and becomes a std::runtime_error with the source named in front; otherwise the byte vector
// is moved out to the caller.
std::vector<std::uint8_t> LoadHexFixture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("hex fixture " + path + ": cannot be opened");
    }
    const std::vector<std::uint8_t> text((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
    if (file.bad()) {
        throw std::runtime_error("hex fixture " + path + ": read error");
    }
    // Fixtures are small; the cap only keeps a wrong path from reading a huge file.
    constexpr std::size_t kMaxFixtureBytes = std::size_t{1} << 20;
    auto parsed = text::ParseHexText(text, kMaxFixtureBytes);
    if (auto* fault = std::get_if<std::string>(&parsed)) {
        throw std::runtime_error("hex fixture " + path + ": " + *fault);
    }
    return std::get<std::vector<std::uint8_t>>(std::move(parsed));
}

std::vector<std::uint8_t> HexBytes(std::string_view text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    // The text's own length is cap enough, since a byte takes two digits: "00 0A" has 5 characters
    // and gives 2 bytes.
    auto parsed = text::ParseHexText(bytes, text.size());
    if (auto* fault = std::get_if<std::string>(&parsed)) {
        throw std::runtime_error("hex bytes: " + *fault);
    }
    return std::get<std::vector<std::uint8_t>>(std::move(parsed));
}

}  // namespace testing_support
