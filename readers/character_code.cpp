// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/character_code.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace readers {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value, compared, never used
const auto kNoConverter = reinterpret_cast<iconv_t>(-1);  // what iconv_open gives on failure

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

// Converts as much as iconv takes; gives false when it stops at a byte it cannot read.
bool Convert(iconv_t converter, std::string_view& input, std::string& output) {
    std::array<char, 256> chunk{};
    // iconv's interface takes the input as a non-const pointer; it never writes through it.
    char* in = const_cast<char*>(input.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    std::size_t inLeft = input.size();
    bool readable = true;
    while (inLeft > 0) {
        char* out = chunk.data();
        std::size_t outLeft = chunk.size();
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        output.append(chunk.data(), chunk.size() - outLeft);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            readable = false;
            break;
        }
    }
    input.remove_prefix(input.size() - inLeft);
    return readable;
}

}  // namespace

Utf8Converter::Utf8Converter(CharacterCode code)
    : m_converter(iconv_open("UTF-8", IconvName(code))) {}

Utf8Converter::~Utf8Converter() {
    if (m_converter != kNoConverter) {
        iconv_close(m_converter);
    }
}

std::string Utf8Converter::ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        if (m_converter == kNoConverter) {
            // Without the C library's converter only ASCII can be read safely.
            const auto byte = static_cast<std::uint8_t>(bytes.front());
            text += byte < 0x80 ? std::string_view(bytes.data(), 1) : kReplacement;
            bytes.remove_prefix(1);
            continue;
        }
        if (Convert(m_converter, bytes, text)) {
            break;
        }
        // A byte that starts no character, or a character cut short: mark it and go on after it,
        // with the converter's shift state back at its start.
        text += kReplacement;
        bytes.remove_prefix(1);
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
    }
    return text;
}

bool IsValidUtf8(std::string_view bytes) {
    // Decoding to UTF-32 checks every sequence: glibc's UTF-8 to UTF-8 passes code points
    // above U+10FFFF through.
    const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    if (converter == kNoConverter) {
        return false;
    }
    std::string decoded;
    const bool valid = Convert(converter, bytes, decoded) && bytes.empty();
    iconv_close(converter);
    return valid;
}

}  // namespace readers
