// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/cd_text_characters.h"

#include <array>
#include <cstdint>

#include "bytes/utf8.h"

namespace shim {
namespace {

// NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value, compared, never used
const auto kNoConverter = reinterpret_cast<iconv_t>(-1);  // what iconv_open gives on failure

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
    : m_code(code), m_converter(iconv_open(IconvName(code), "UTF-8")) {}

CdTextCharacters::~CdTextCharacters() {
    if (m_converter != kNoConverter) {
        iconv_close(m_converter);
    }
}

EncodedText CdTextCharacters::Encode(std::string_view utf8) {
    EncodedText encoded;
    if (m_converter == kNoConverter) {
        encoded.fault = std::string("cannot be written in ") + CharacterCodeName(m_code) +
                        ": the C library has no converter for it";
        return encoded;
    }
    // One character at a time, so that a fault names the character and a one-byte character of
    // MS-JIS is seen.
    for (std::size_t i = 0; i < utf8.size();) {
        // Texts arrive as valid UTF-8 (the JSON parser and the sheet reader see to it); a byte
        // that starts no character is taken alone and refused below.
        const bytes::Utf8Character decoded = bytes::DecodeUtf8(utf8.substr(i));
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        const std::string_view character = utf8.substr(i, length);
        std::array<char, 8> out{};
        // iconv's interface takes the input as a non-const pointer; it never writes through it.
        char* in =
            const_cast<char*>(character.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
        std::size_t inLeft = character.size();
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        const std::size_t result = iconv(m_converter, &in, &inLeft, &outAt, &outLeft);
        const std::size_t written = out.size() - outLeft;
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
        if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
            encoded.fault = "has a character outside " + std::string(CharacterCodeName(m_code)) +
                            " (" + CodePointOf(decoded.code) + ")";
            return encoded;
        }
        if (m_code == CdTextCharacterCode::kMsJis && written != 2) {
            encoded.fault = "has a character that MS-JIS writes in one byte (" +
                            CodePointOf(decoded.code) +
                            "); double-byte text needs its full-width form";
            return encoded;
        }
        encoded.bytes.append(out.data(), written);
        i += length;
    }
    encoded.ok = true;
    return encoded;
}

}  // namespace shim
