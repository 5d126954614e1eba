// SPDX-License-Identifier: GPL-3.0-or-later
// One UTF-8 character at the start of a text, decoded strictly: no stray or overlong forms, no
// surrogates, nothing beyond U+10FFFF. Header-only, so that every layer may use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

struct Utf8Character {
    std::uint32_t code = 0;
    std::size_t length = 0;   // 0: the text starts no valid character
    std::size_t faultAt = 0;  // when length is 0: the offset of the byte where it goes wrong
};

// `text` must not be empty.
[[nodiscard]] constexpr Utf8Character DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text.front());
    if (lead < 0x80) {
        return Utf8Character{lead, 1, 0};
    }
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
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80) {
            return Utf8Character{0, 0, k};
        }
        code = code << 6 | (next & 0x3Fu);
    }
    constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return Utf8Character{code, length, 0};
}

// Valid UTF-8 throughout: every byte belongs to a character that DecodeUtf8 accepts.
[[nodiscard]] constexpr bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = DecodeUtf8(text).length;
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// `code` (at most U+10FFFF, no surrogate) appended in UTF-8.
inline void AppendUtf8(std::string& utf8, std::uint32_t code) {
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
        return;
    }
    const std::size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    constexpr std::array<std::uint8_t, 5> kLead = {0, 0, 0xC0, 0xE0, 0xF0};
    utf8 += static_cast<char>(kLead[length] | code >> (6 * (length - 1)));
    for (std::size_t k = length - 1; k > 0; --k) {
        utf8 += static_cast<char>(0x80 | ((code >> (6 * (k - 1))) & 0x3F));
    }
}

// ISO-8859-1 text in UTF-8: each byte is the code point of its character.
[[nodiscard]] inline std::string Latin1ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        AppendUtf8(utf8, static_cast<std::uint8_t>(c));
    }
    return utf8;
}

static_assert(DecodeUtf8("\xc3\xa9").code == 0xE9);
static_assert(DecodeUtf8("\xc0\xaf").length == 0, "an overlong form is no character");
static_assert(DecodeUtf8("\xe2\x28\xa1").faultAt == 1);
static_assert(IsValidUtf8("caf\xc3\xa9") && !IsValidUtf8("caf\xe9"));

}  // namespace text
