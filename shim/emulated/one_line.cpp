// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/one_line.h"

#include <array>
#include <cstdint>

namespace shim {

std::string OneLine(std::string_view text) {
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string out;
    out.reserve(text.size());
    const auto hexEscape = [&out, &kHex](std::uint8_t value) {
        out += "\\x";
        out += kHex[value >> 4];
        out += kHex[value & 0x0F];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<std::uint8_t>(c);
        // A C1 control in UTF-8 (U+0080 to U+009F, C2 80 to C2 9F) acts on a terminal as C0
        // ones do: U+009B starts a control sequence.
        const auto next = i + 1 < text.size() ? static_cast<std::uint8_t>(text[i + 1]) : 0;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            hexEscape(next);
            ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            hexEscape(byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quotable(std::string_view text) {
    // A character starts at every byte that is not a UTF-8 continuation byte; an ISO-8859-1
    // text with many such bytes in a row is still cut, at four bytes a character.
    constexpr std::size_t kMaxBytes = 4 * kMaxQuotedCharacters;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80;
        if ((starts && characters == kMaxQuotedCharacters) || i == kMaxBytes) {
            return std::string(text.substr(0, i)) + "\u2026";
        }
        characters += starts ? 1 : 0;
    }
    return std::string(text);
}

}  // namespace shim
