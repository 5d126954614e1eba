// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/character_code.h"

#include <cstddef>
#include <cstdint>

#include "text/utf8.h"

namespace readers {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// None for ISO-8859-1, which needs no converter.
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
    return nullptr;
}

// Without the C library's converter only ASCII can be read safely.
std::string AsciiToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        text += static_cast<std::uint8_t>(byte) < 0x80 ? std::string_view(&byte, 1) : kReplacement;
    }
    return text;
}

}  // namespace

Utf8Converter::Utf8Converter(CharacterCode code) {
    if (const char* name = IconvName(code); name != nullptr) {
        m_converter.emplace("UTF-8", name);
    }
}

std::string Utf8Converter::ToUtf8(std::string_view bytes) {
    if (!m_converter) {
        return text::Latin1ToUtf8(bytes);
    }
    return m_converter->Usable() ? PairsToUtf8(bytes) : AsciiToUtf8(bytes);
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
        if (m_converter->Convert(pair, character) && pair.empty()) {
            text += character;
        } else {
            text += kReplacement;
            m_converter->Reset();
        }
    }
    return text;
}

}  // namespace readers
