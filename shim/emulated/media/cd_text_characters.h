// SPDX-License-Identifier: GPL-3.0-or-later
// CD-TEXT texts from UTF-8 into the block's character code, by the C library's iconv.
#pragma once

#include <string>
#include <string_view>

#include "shim/emulated/media/cd_text_sheet.h"
#include "text/iconv_converter.h"

namespace shim {

struct EncodedText {
    bool ok = false;
    std::string bytes;  // without a terminator, when ok
    std::string fault;  // which character does not fit, when not ok
};

// "ISO-8859-1", "ASCII" or "MS-JIS", as faults name them.
[[nodiscard]] const char* CharacterCodeName(CdTextCharacterCode code);

class CdTextCharacters {
  public:
    explicit CdTextCharacters(CdTextCharacterCode code);

    // `utf8` must be valid UTF-8. In MS-JIS every character must take two bytes, as the text is
    // read in byte pairs: a character of one byte (ASCII, half-width kana) is written in its
    // full-width form.
    [[nodiscard]] EncodedText Encode(std::string_view utf8);

  private:
    CdTextCharacterCode m_code;
    text::IconvConverter m_converter;
};

}  // namespace shim
