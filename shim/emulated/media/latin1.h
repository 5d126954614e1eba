// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of a bus file or a CUE sheet as the 8-bit code that drives and CD-TEXT use
// (ISO-8859-1), so that one byte is one character on the way out.
#pragma once

#include <string>
#include <string_view>

namespace shim {

struct Latin1Text {
    bool ok = false;
    std::string text;   // one byte per character when ok
    std::string fault;  // why not, when not ok
};

// The number of characters of valid UTF-8.
[[nodiscard]] std::size_t Utf8Length(std::string_view utf8);

// Valid UTF-8 whose characters all lie at or below U+00FF, turned into ISO-8859-1.
[[nodiscard]] Latin1Text Utf8ToLatin1(std::string_view utf8);

}  // namespace shim
