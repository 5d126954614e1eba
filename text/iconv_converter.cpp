// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/iconv_converter.h"

#include <array>
#include <cerrno>
#include <cstddef>

namespace text {
namespace {

// NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value, compared, never used
const auto kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

IconvConverter::IconvConverter(const char* toCode, const char* fromCode)
    : m_converter(iconv_open(toCode, fromCode)) {}

IconvConverter::~IconvConverter() {
    if (m_converter != kNoConverter) {
        iconv_close(m_converter);
    }
}

bool IconvConverter::Usable() const {
    return m_converter != kNoConverter;
}

bool IconvConverter::Convert(std::string_view& input, std::string& output) {
    if (!Usable()) {
        return false;
    }
    std::array<char, 256> chunk{};
    // iconv's interface takes the input as a non-const pointer; it never writes through it.
    char* in = const_cast<char*>(input.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    std::size_t inLeft = input.size();
    bool readable = true;
    while (inLeft > 0) {
        char* out = chunk.data();
        std::size_t outLeft = chunk.size();
        const std::size_t result = iconv(m_converter, &in, &inLeft, &out, &outLeft);
        output.append(chunk.data(), chunk.size() - outLeft);
        // E2BIG only says the chunk is full: go on with an empty one.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            readable = false;
            break;
        }
    }
    input.remove_prefix(input.size() - inLeft);
    return readable;
}

void IconvConverter::Reset() {
    if (Usable()) {
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace text
