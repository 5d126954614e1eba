// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/latin1.h"

#include <cstdint>

namespace shim {
namespace {

Latin1Text Refused(std::string fault) {
    Latin1Text result;
    result.fault = std::move(fault);
    return result;
}

// One UTF-8 character: its code and byte count, or (length 0) the byte where it goes wrong.
struct Utf8Character {
    std::uint32_t code = 0;
    std::size_t length = 0;
    std::size_t faultAt = 0;
};

// The index must lie inside the text. A bad or cut-off sequence is blamed on its lead byte, a
// wrong continuation byte on its own position.
Utf8Character DecodeAt(std::string_view utf8, std::size_t i) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead < 0x80) {
        return Utf8Character{lead, 1, 0};
    }
    const Utf8Character invalid{0, 0, i};
    std::size_t length = 0;
    std::uint32_t code = 0;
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
        return invalid;
    }
    if (i + length > utf8.size()) {
        return invalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(utf8[i + k]);
        if ((next & 0xC0) != 0x80) {
            return Utf8Character{0, 0, i + k};
        }
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 << 6 | 29h = E9h.
        code = code << 6 | (next & 0x3Fu);
    }
    // Indexed by length, the smallest code that needs that many bytes. It refuses overlong forms:
    // C0 80 decodes to 0, below 80h. Surrogates and codes past U+10FFFF are refused too.
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return invalid;
    }
    return Utf8Character{code, length, 0};
}

}  // namespace

bool IsUtf8(std::string_view text) {
    // The whole text: a character beyond U+00FF early on says nothing about the bytes after it.
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = DecodeAt(text, i);
        if (character.length == 0) {
            return false;
        }
        i += character.length;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, so C3 A9 counts as one character. Nothing is
// validated here; the count is exact only for valid UTF-8.
std::size_t Utf8Length(std::string_view utf8) {
    std::size_t length = 0;
    for (const char c : utf8) {
        length += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return length;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // A byte from 80h up always takes two: E9h becomes C0h | 3 = C3h and 80h | 29h = A9h.
            utf8 += static_cast<char>(0xC0 | byte >> 6);
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Stops at the first fault, and the text converted so far is not returned.
Latin1Text Utf8ToLatin1(std::string_view utf8) {
    Latin1Text result;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Character character = DecodeAt(utf8, i);
        if (character.length == 0) {
            return Refused("is not valid UTF-8 (byte " + std::to_string(character.faultAt) + ")");
        }
        // ISO-8859-1 codes equal the first 256 of Unicode, so a code up to FFh is the output byte
        // itself.
        if (character.code > 0xFF) {
            return Refused("has a character outside ISO-8859-1 (byte " + std::to_string(i) + ")");
        }
        result.text += static_cast<char>(character.code);
        i += character.length;
    }
    // Set only once the whole text has passed; an empty text passes too.
    result.ok = true;
    return result;
}

}  // namespace shim
