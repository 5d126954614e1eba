// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cd_text_characters.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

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

// A half-width katakana or sign of U+FF61 to U+FF9F in full width, and the full-width forms
// that a following half-width voiced (U+FF9E) or semi-voiced (U+FF9F) mark makes of it, where
// CP932 has one.
struct FullWidthKana {
    std::uint16_t plain;
    std::uint16_t voiced;      // 0: none
    std::uint16_t semiVoiced;  // 0: none
};

constexpr std::uint32_t kFirstHalfWidthKana = 0xFF61;
constexpr std::uint32_t kVoicedMark = 0xFF9E;
constexpr std::uint32_t kSemiVoicedMark = 0xFF9F;
constexpr FullWidthKana kFullWidthKana[] = {
    {0x3002, 0x0000, 0x0000}, {0x300C, 0x0000, 0x0000}, {0x300D, 0x0000, 0x0000},
    {0x3001, 0x0000, 0x0000}, {0x30FB, 0x0000, 0x0000}, {0x30F2, 0x0000, 0x0000},
    {0x30A1, 0x0000, 0x0000}, {0x30A3, 0x0000, 0x0000}, {0x30A5, 0x0000, 0x0000},
    {0x30A7, 0x0000, 0x0000}, {0x30A9, 0x0000, 0x0000}, {0x30E3, 0x0000, 0x0000},
    {0x30E5, 0x0000, 0x0000}, {0x30E7, 0x0000, 0x0000}, {0x30C3, 0x0000, 0x0000},
    {0x30FC, 0x0000, 0x0000}, {0x30A2, 0x0000, 0x0000}, {0x30A4, 0x0000, 0x0000},
    {0x30A6, 0x30F4, 0x0000}, {0x30A8, 0x0000, 0x0000}, {0x30AA, 0x0000, 0x0000},
    {0x30AB, 0x30AC, 0x0000}, {0x30AD, 0x30AE, 0x0000}, {0x30AF, 0x30B0, 0x0000},
    {0x30B1, 0x30B2, 0x0000}, {0x30B3, 0x30B4, 0x0000}, {0x30B5, 0x30B6, 0x0000},
    {0x30B7, 0x30B8, 0x0000}, {0x30B9, 0x30BA, 0x0000}, {0x30BB, 0x30BC, 0x0000},
    {0x30BD, 0x30BE, 0x0000}, {0x30BF, 0x30C0, 0x0000}, {0x30C1, 0x30C2, 0x0000},
    {0x30C4, 0x30C5, 0x0000}, {0x30C6, 0x30C7, 0x0000}, {0x30C8, 0x30C9, 0x0000},
    {0x30CA, 0x0000, 0x0000}, {0x30CB, 0x0000, 0x0000}, {0x30CC, 0x0000, 0x0000},
    {0x30CD, 0x0000, 0x0000}, {0x30CE, 0x0000, 0x0000}, {0x30CF, 0x30D0, 0x30D1},
    {0x30D2, 0x30D3, 0x30D4}, {0x30D5, 0x30D6, 0x30D7}, {0x30D8, 0x30D9, 0x30DA},
    {0x30DB, 0x30DC, 0x30DD}, {0x30DE, 0x0000, 0x0000}, {0x30DF, 0x0000, 0x0000},
    {0x30E0, 0x0000, 0x0000}, {0x30E1, 0x0000, 0x0000}, {0x30E2, 0x0000, 0x0000},
    {0x30E4, 0x0000, 0x0000}, {0x30E6, 0x0000, 0x0000}, {0x30E8, 0x0000, 0x0000},
    {0x30E9, 0x0000, 0x0000}, {0x30EA, 0x0000, 0x0000}, {0x30EB, 0x0000, 0x0000},
    {0x30EC, 0x0000, 0x0000}, {0x30ED, 0x0000, 0x0000}, {0x30EF, 0x0000, 0x0000},
    {0x30F3, 0x0000, 0x0000}, {0x309B, 0x0000, 0x0000}, {0x309C, 0x0000, 0x0000},
};
static_assert(std::size(kFullWidthKana) == kSemiVoicedMark - kFirstHalfWidthKana + 1);

struct FullWidth {
    std::uint32_t code;
    std::size_t characters;  // of the text that it stands for: 2 for a kana and its mark
};

// The double-byte form of a character that CP932 writes in one byte, as Japanese authoring
// software writes it: ASCII and the yen sign and overline in their full-width forms, half-width
// katakana in full width with their marks joined to them. Anything else stays as it is.
FullWidth FullWidthOf(std::uint32_t code, std::optional<std::uint32_t> next) {
    if (code == 0x20) {
        return {0x3000, 1};  // ideographic space
    }
    if (code >= 0x21 && code <= 0x7E) {
        return {code + 0xFEE0, 1};  // U+FF01 to U+FF5E
    }
    if (code == 0xA5) {
        return {0xFFE5, 1};
    }
    if (code == 0x203E) {
        return {0xFFE3, 1};
    }
    if (code < kFirstHalfWidthKana || code > kSemiVoicedMark) {
        return {code, 1};
    }
    const FullWidthKana& kana = kFullWidthKana[code - kFirstHalfWidthKana];
    if (next == kVoicedMark && kana.voiced != 0) {
        return {kana.voiced, 2};
    }
    if (next == kSemiVoicedMark && kana.semiVoiced != 0) {
        return {kana.semiVoiced, 2};
    }
    return {kana.plain, 1};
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
        std::size_t length = std::max<std::size_t>(decoded.length, 1);
        std::string character(utf8.substr(i, length));
        if (m_code == CdTextCharacterCode::kMsJis && decoded.length != 0) {
            const std::string_view after = utf8.substr(i + length);
            const text::Utf8Character next =
                after.empty() ? text::Utf8Character{} : text::DecodeUtf8(after);
            const FullWidth full = FullWidthOf(
                decoded.code, next.length != 0 ? std::optional(next.code) : std::nullopt);
            character.clear();
            text::AppendUtf8(character, full.code);
            length += full.characters == 2 ? next.length : 0;
        }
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
            encoded.fault =
                "has a character that MS-JIS writes in one byte and has no "
                "full-width form of (" +
                CodePointOf(decoded.code) + ")";
            return encoded;
        }
        encoded.bytes += out;
        i += length;
    }
    encoded.ok = true;
    return encoded;
}

}  // namespace shim
