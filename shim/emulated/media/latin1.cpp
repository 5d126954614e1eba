// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/latin1.h"

#include <cstdint>

#include "text/utf8.h"

namespace shim {
namespace {

// Turns UTF-8 into one byte per character, decoding from left to right and stopping at the first
// fault, which becomes a result whose text stays empty.
Latin1Text Refused(std::string fault) {
    Latin1Text result;
    result.fault = std::move(fault);
    return result;
}

// The character at byte i, with the place where it goes wrong counted from the text's start.
text::Utf8Character DecodeAt(std::string_view utf8, std::size_t i) {
    // The decoder sees just the rest of the text, so its fault position is relative to i until i
    // is added back.
    text::Utf8Character character = text::DecodeUtf8(utf8.substr(i));
    character.faultAt += i;
    return character;
}

}  // namespace

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t length = 0;
    for (const char c : utf8) {
        // Continuation bytes have the form 10xxxxxx and are skipped: C3 A9 counts once, for C3.
        length += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return length;
}

Latin1Text Utf8ToLatin1(std::string_view utf8) {
    Latin1Text result;
    for (std::size_t i = 0; i < utf8.size();) {
        const text::Utf8Character character = DecodeAt(utf8, i);
        // This must come before the advance below, as a length of 0 would leave i in place and
        // loop forever.
        if (character.length == 0) {
            return Refused("is not valid UTF-8 (byte " + std::to_string(character.faultAt) + ")");
        }
        if (character.code > 0xFF) {
            return Refused("has a character outside ISO-8859-1 (byte " + std::to_string(i) + ")");
        }
        result.text += static_cast<char>(character.code);
        i += character.length;
    }
    result.ok = true;
    return result;
}

}  // namespace shim
