// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/character_code.h"

#include <cstddef>
#include <cstdint>

namespace readers {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

[[nodiscard]] const char* IconvName(CharacterCode code) {
    switch (code) {
        case CharacterCode::kMsJis:
            return "CP932";
        case CharacterCode::kEucKr:
            return "EUC-KR";
        case CharacterCode::kGb2312:
            return "GB2312";
        case CharacterCode::kIso8859_1:
            break;
    }
    return "ISO-8859-1";
}

}  // namespace

Utf8Converter::Utf8Converter(CharacterCode code)
    : m_converter("UTF-8", IconvName(code)), m_pairs(code != CharacterCode::kIso8859_1) {}

std::string Utf8Converter::ToUtf8(std::string_view bytes) {
    return m_pairs && m_converter.Usable() ? PairsToUtf8(bytes) : BytesToUtf8(bytes);
}

std::string Utf8Converter::PairsToUtf8(std::string_view bytes) {
    constexpr std::size_t kPairBytes = 2;
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        std::string_view pair = bytes.substr(0, kPairBytes);
        bytes.remove_prefix(pair.size());
        // Only a pair read whole counts: a half that decodes alone is not the disc's character.
        std::string character;
        if (m_converter.Convert(pair, character) && pair.empty()) {
            text += character;
        } else {
            text += kReplacement;
            m_converter.Reset();
        }
    }
    return text;
}

std::string Utf8Converter::BytesToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        if (!m_converter.Usable()) {
            // Without the C library's converter only ASCII can be read safely.
            const auto byte = static_cast<std::uint8_t>(bytes.front());
            text += byte < 0x80 ? std::string_view(bytes.data(), 1) : kReplacement;
            bytes.remove_prefix(1);
            continue;
        }
        if (m_converter.Convert(bytes, text)) {
            break;
        }
        // A byte that starts no character, or a character cut short: mark it and go on after it,
        // with the converter's shift state back at its start.
        text += kReplacement;
        bytes.remove_prefix(1);
        m_converter.Reset();
    }
    return text;
}

}  // namespace readers
