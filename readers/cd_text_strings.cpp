// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/cd_text_strings.h"

#include <algorithm>
#include <cstdint>

#include "text/utf8.h"

namespace readers {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// The views point into `stream`, whose bytes must outlive them. Empty strings are kept, since a
// string's position tells its track; a tail without a terminator is dropped.
std::vector<std::string_view> EndedStrings(std::string_view stream, bool doubleByte) {
    const std::size_t unit = doubleByte ? 2 : 1;
    std::vector<std::string_view> strings;
    std::size_t start = 0;
    for (std::size_t i = 0; i + unit <= stream.size(); i += unit) {
        // In double-byte text only an aligned zero pair ends a string: 41 00 00 42 00 00 is one
        // string of four bytes.
        if (stream[i] == 0 && stream[i + unit - 1] == 0) {
            strings.push_back(stream.substr(start, i - start));
            start = i + unit;
        }
    }
    return strings;
}

bool IsUtf8Block(std::initializer_list<const std::vector<std::string_view>*> strings) {
    // One check of all strings at once: no UTF-8 sequence spans the zero between two of them.
    std::string joined;
    for (const auto* list : strings) {
        for (const std::string_view text : *list) {
            joined += text;
            joined += '\0';
        }
    }
    // Pure ASCII reads the same either way, so it does not count as UTF-8. One invalid string
    // makes the answer false for the whole block.
    const bool beyondAscii = std::any_of(
        joined.begin(), joined.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; });
    return beyondAscii && text::IsValidUtf8(joined);
}

std::string CdTextDecoder::Decode(std::string_view bytes) {
    if (m_utf8) {
        return std::string(bytes);
    }
    std::string text;
    for (const char c : m_converter.ToUtf8(bytes)) {
        // A double-byte string can still hold a single zero byte; a zero in the converted text
        // becomes a visible replacement character.
        if (c == '\0') {
            text += kReplacement;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace readers
