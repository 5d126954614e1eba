// SPDX-License-Identifier: GPL-3.0-or-later
// The character codes in which discs and drives write their texts, turned into UTF-8 by the C
// library's iconv: the texts leave the readers as Unicode.
#pragma once

#include <string>
#include <string_view>

#include "text/iconv_converter.h"

namespace readers {

enum class CharacterCode {
    kIso8859_1,  // also stands for ASCII, whose bytes it reads the same
    kMsJis,      // Shift-JIS as Windows writes it: code page 932
    kEucKr,
    kGb2312,
};

// One converter for many texts of the same code.
class Utf8Converter {
  public:
    explicit Utf8Converter(CharacterCode code);

    // Every byte that does not decode becomes U+FFFD, so nothing is lost without a mark; a NUL
    // byte stays a NUL character. The double-byte codes are read pair by pair from the first
    // byte, as the disc counts its characters: a pair that does not decode is one U+FFFD, and
    // the next pair is read from its own first byte.
    [[nodiscard]] std::string ToUtf8(std::string_view bytes);

  private:
    std::string BytesToUtf8(std::string_view bytes);
    std::string PairsToUtf8(std::string_view bytes);

    text::IconvConverter m_converter;
    bool m_pairs;
};

}  // namespace readers
