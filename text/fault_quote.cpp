// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/fault_quote.h"

#include <cstdint>

namespace text {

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

}  // namespace text
