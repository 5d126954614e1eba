// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/escape.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/utf8.h"

namespace text {
namespace {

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
        const text::Utf8Character sequence = text::DecodeUtf8(utf8);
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
            case '\\':
                out += "\\\\";
                break;
            default:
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

}  // namespace text
