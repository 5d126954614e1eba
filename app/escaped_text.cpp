// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/escaped_text.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace app {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` and its code point; length 0
// when the first byte starts none (stray, overlong, surrogate or beyond U+10FFFF).
struct Sequence {
    std::size_t length = 0;
    std::uint32_t code = 0;
};

// The text must not be empty, because front() reads its first byte unchecked; the loop in
// EscapedForOutput ensures that.
Sequence SequenceAt(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text.front());
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    // The lead byte's high bits give the length and its low bits start the code: for C3 A9, 0xC3
    // leaves 3, and 3 << 6 | 0x29 is U+00E9.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is refused here, which also keeps text[k] below in
    // range.
    if (text.size() < length) {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = code << 6 | (next & 0x3Fu);
    }
    // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {length, code};
}

// Writes the low eight bits only, which is enough for a single byte or a control code below 0xA0.
void AppendHexEscape(std::string& out, std::uint32_t value) {
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\x";
    out += kHex[(value >> 4) & 0x0F];
    out += kHex[value & 0x0F];
}

}  // namespace

std::string EscapedForOutput(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Sequence sequence = SequenceAt(utf8);
        if (sequence.length == 0) {
            AppendHexEscape(out, static_cast<std::uint8_t>(utf8.front()));
            // Dropping one byte lets the next be tried as a new start: E2 41 becomes "\xe2A".
            utf8.remove_prefix(1);
            continue;
        }
        const std::uint32_t code = sequence.code;
        switch (code) {
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                // Doubled, so that a backslash already in the text cannot be taken for the start
                // of an escape.
                out += "\\\\";
                break;
            default:
                // A C1 control is escaped by its code, not its bytes: C2 85 becomes "\x85".
                if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
                    AppendHexEscape(out, code);
                } else {
                    out.append(utf8.substr(0, sequence.length));
                }
                break;
        }
        utf8.remove_prefix(sequence.length);
    }
    return out;
}

}  // namespace app
