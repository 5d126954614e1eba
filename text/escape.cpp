// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/escape.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/utf8.h"

namespace text {
namespace {

// Keeps only the low eight bits of the value, so it must be below 0x100. EscapedForOutput meets
// this by passing either one undecodable byte or a code below kFirstAboveLatin1Controls.
void AppendHexEscape(std::string& out, std::uint32_t value) {
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\x";
    out += kHex[(value >> 4) & 0x0F];
    out += kHex[value & 0x0F];
}

// Unicode's notation, upper case, so that "\u202E" reads as the character it stands for.
void AppendUnicodeEscape(std::string& out, std::uint32_t code) {
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    out += "\\u";
    // Highest nibble first, always four digits: 0x202E gives 2, 0, 2, E. Four are enough because
    // the largest code IsUnsafeOnOutput picks out is 0x2069.
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(code >> shift) & 0x0F];
    }
}

constexpr std::uint32_t kFirstAboveLatin1Controls = 0xA0;

}  // namespace

// The characters with the Bidi_Control property reorder the text around them on a terminal
// that lays out bidirectional text; the line and paragraph separators end a line there.
bool IsUnsafeOnOutput(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code < kFirstAboveLatin1Controls) || code == 0x061C ||
           code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029;
}

std::string EscapedForOutput(std::string_view utf8) {
    std::string out;
    // A lower bound, since no escape is shorter than the bytes it replaces.
    out.reserve(utf8.size());
    // The loop condition also keeps DecodeUtf8's precondition that its text is not empty.
    while (!utf8.empty()) {
        const text::Utf8Character sequence = text::DecodeUtf8(utf8);
        // Only one byte is consumed, so that valid characters right after a broken sequence
        // survive: E2 28 A1 becomes "\xe2(\xa1".
        if (sequence.length == 0) {
            AppendHexEscape(out, static_cast<std::uint8_t>(utf8.front()));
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
            // Doubled so that a backslash in the text cannot be mistaken for the start of an
            // escape.
            case '\\':
                out += "\\\\";
                break;
            default:
                if (!IsUnsafeOnOutput(code)) {
                    // Copies the original bytes, with no need to encode the code again.
                    out.append(utf8.substr(0, sequence.length));
                } else if (code < kFirstAboveLatin1Controls) {
                    AppendHexEscape(out, code);
                } else {
                    AppendUnicodeEscape(out, code);
                }
                break;
        }
        utf8.remove_prefix(sequence.length);
    }
    return out;
}

}  // namespace text
