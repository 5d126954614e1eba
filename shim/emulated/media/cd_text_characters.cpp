// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cd_text_characters.h"

#include <algorithm>
#include <cstdint>

#include "text/utf8.h"

namespace shim {
namespace {

const char* IconvName(CdTextCharacterCode code) {
    switch (code) {
        case CdTextCharacterCode::kAscii:
            return "ASCII";
        case CdTextCharacterCode::kMsJis:
            return "CP932";
        case CdTextCharacterCode::kIso8859_1:
            break;
    }
    return "ISO-8859-1";
}

// "U+00E9", for a fault that names the character without quoting it.
std::string CodePointOf(std::uint32_t code) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string digits;
    for (std::uint32_t rest = code; rest != 0 || digits.size() < 4; rest >>= 4) {
        digits.insert(digits.begin(), kHex[rest & 0x0F]);
    }
    return "U+" + digits;
}

}  // namespace

const char* CharacterCodeName(CdTextCharacterCode code) {
    switch (code) {
        case CdTextCharacterCode::kAscii:
            return "ASCII";
        case CdTextCharacterCode::kMsJis:
            return "MS-JIS";
        case CdTextCharacterCode::kIso8859_1:
            break;
    }
    return "ISO-8859-1";
}

CdTextCharacters::CdTextCharacters(CdTextCharacterCode code)
    : m_code(code), m_converter(IconvName(code), "UTF-8") {}

EncodedText CdTextCharacters::Encode(std::string_view utf8) {
    EncodedText encoded;
    if (!m_converter.Usable()) {
        encoded.fault = std::string("cannot be written in ") + CharacterCodeName(m_code) +
                        ": the C library has no converter for it";
        return encoded;
    }
    // One character at a time, so that a fault names the character and a one-byte character of
    // MS-JIS is seen.
    for (std::size_t i = 0; i < utf8.size();) {
        // Texts arrive as valid UTF-8 (the JSON parser and the sheet reader see to it); a byte
        // that starts no character is taken alone and refused below.
        const text::Utf8Character decoded = text::DecodeUtf8(utf8.substr(i));
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        const std::string_view character = utf8.substr(i, length);
        std::string_view rest = character;
        std::string out;
        const bool converted = m_converter.Convert(rest, out);
        m_converter.Reset();
        if (!converted || !rest.empty()) {
            encoded.fault = "has a character outside " + std::string(CharacterCodeName(m_code)) +
                            " (" + CodePointOf(decoded.code) + ")";
            return encoded;
        }
        if (m_code == CdTextCharacterCode::kMsJis && out.size() != 2) {
            encoded.fault = "has a character that MS-JIS writes in one byte (" +
                            CodePointOf(decoded.code) +
                            "); double-byte text needs its full-width form";
            return encoded;
        }
        encoded.bytes += out;
        i += length;
    }
    encoded.ok = true;
    return encoded;
}

}  // namespace shim
