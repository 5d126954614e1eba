// SPDX-License-Identifier: GPL-3.0-or-later
// The character codes in which discs and drives write their texts, turned into UTF-8: the texts
// leave the readers as Unicode. ISO-8859-1, whose bytes are their own code points, is converted
// here; the double-byte codes by the C library's iconv, which is set up only for them (opening
// a converter reads the C library's module configuration, slow for the few bytes of an INQUIRY).
#pragma once

#include <optional>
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
    std::string PairsToUtf8(std::string_view bytes);

    std::optional<text::IconvConverter> m_converter;  // for the double-byte codes
};

}  // namespace readers
