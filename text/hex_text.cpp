// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/hex_text.h"

#include <algorithm>
#include <cctype>

namespace text {
namespace {

int Nibble(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A mistyped byte is a few printable characters; anything else is no hex text at all, and
// quoting it would show the start of whatever file the bus file named.
constexpr std::size_t kMaxQuotedToken = 8;

// "token 3 (\"0G\")", or "token 1 (5000 bytes)" for a token too long or not printable to quote.
std::string TokenText(std::size_t number, std::span<const std::uint8_t> token) {
    const bool printable = std::all_of(token.begin(), token.end(),
                                       [](std::uint8_t c) { return std::isprint(c) != 0; });
    const std::string what =
        printable && token.size() <= kMaxQuotedToken
            ? '"' + std::string(token.begin(), token.end()) + '"'
            : std::to_string(token.size()) + (token.size() == 1 ? " byte" : " bytes");
    return "token " + std::to_string(number) + " (" + what + ")";
}

}  // namespace

std::variant<std::vector<std::uint8_t>, std::string> ParseHexText(
    std::span<const std::uint8_t> text, std::size_t maxBytes) {
    std::vector<std::uint8_t> bytes;
    std::size_t line = 1;
    std::size_t tokenOnLine = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t c = text[i];
        if (c == '\n') {
            ++line;
            tokenOnLine = 0;
            ++i;
        } else if (std::isspace(c) != 0) {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else {
            std::size_t end = i;
            while (end < text.size() && std::isspace(text[end]) == 0 && text[end] != '#') {
                ++end;
            }
            const auto token = text.subspan(i, end - i);
            ++tokenOnLine;
            const int high = token.size() == 2 ? Nibble(token[0]) : -1;
            const int low = token.size() == 2 ? Nibble(token[1]) : -1;
            if (high < 0 || low < 0) {
                return "line " + std::to_string(line) + ": " + TokenText(tokenOnLine, token) +
                       " is not a byte of two hexadecimal digits";
            }
            if (bytes.size() == maxBytes) {
                return "line " + std::to_string(line) + ": more than " + std::to_string(maxBytes) +
                       " bytes";
            }
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
            i = end;
        }
    }
    return bytes;
}

}  // namespace text
