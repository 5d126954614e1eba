/*
 * Turns text of two-digit hexadecimal bytes into those bytes, or into a message that names the
 * line of the first fault. A single pass skips white space and comments running from # to the end
 * of the line, and cuts a token at anything else. Each token must yield two valid nibbles, and a
 * bad one is quoted in printable form.
 */
#include "shim/emulated/hex_text.h"

#include <cctype>

namespace shim {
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

// Cuts the token to 16 bytes, so a long run of junk cannot swell the message.
std::string Printable(std::span<const std::uint8_t> token) {
    std::string text;
    for (const std::uint8_t c : token.first(std::min<std::size_t>(token.size(), 16))) {
        text += std::isprint(c) != 0 ? static_cast<char>(c) : '?';
    }
    return text;
}

}  // namespace

std::variant<std::vector<std::uint8_t>, std::string> ParseHexText(
    std::span<const std::uint8_t> text, std::size_t maxBytes) {
    std::vector<std::uint8_t> bytes;
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(c) != 0) {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else {
            std::size_t end = i;
            // A # also ends a token, so "4F#x" is the byte 4F and a comment.
            while (end < text.size() && std::isspace(text[end]) == 0 && text[end] != '#') {
                ++end;
            }
            const auto token = text.subspan(i, end - i);
            const int high = token.size() == 2 ? Nibble(token[0]) : -1;
            const int low = token.size() == 2 ? Nibble(token[1]) : -1;
            if (high < 0 || low < 0) {
                return "line " + std::to_string(line) + ": \"" + Printable(token) +
                       "\" is not a byte of two hexadecimal digits";
            }
            // Checked before the push: with a cap of 4, the fourth byte is kept and a fifth is
            // refused.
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

}  // namespace shim
