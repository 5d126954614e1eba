// SPDX-License-Identifier: GPL-3.0-or-later
// The strings of CD-TEXT packs, as both the window's listing and the report read them: where
// they end, whether an ISO-8859-1 block is really UTF-8, and their UTF-8 text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "readers/character_code.h"

namespace readers {

// The ended strings of one pack type's text bytes in order. Double-byte text ends at two zero
// bytes on a character boundary, characters being byte pairs counted from the start of each
// string; bytes after the last end are padding.
[[nodiscard]] std::vector<std::string_view> EndedStrings(std::string_view stream, bool doubleByte);

// Discs burned from UTF-8 texts mark them ISO-8859-1; all strings valid UTF-8 and at least one
// beyond ASCII tell them apart from real ISO-8859-1 text.
[[nodiscard]] bool IsUtf8Block(std::initializer_list<const std::vector<std::string_view>*> strings);

class CdTextDecoder {
  public:
    CdTextDecoder(CharacterCode code, bool utf8) : m_converter(code), m_utf8(utf8) {}

    // A zero inside a double-byte string is half of no character and becomes U+FFFD, as every
    // byte that does not decode does.
    [[nodiscard]] std::string Decode(std::string_view bytes);

  private:
    Utf8Converter m_converter;
    bool m_utf8;
};

}  // namespace readers
