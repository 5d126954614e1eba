// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the codes a CD-TEXT block's size information gives: its language (the broadcast
// language codes) and its character code, and the genre codes of pack type 87h.
#pragma once

#include <cstdint>
#include <string>

namespace readers {

// "English", "Japanese", ...; "unknown" for 0 and "language 0xNN" for a code without a name.
[[nodiscard]] std::string LanguageName(std::uint8_t code);

// "ISO-8859-1", "ASCII", "MS-JIS", "Korean", "Mandarin"; "character code 0xNN" otherwise.
[[nodiscard]] std::string CharacterCodeName(std::uint8_t code);

// "Classical", "Jazz", ...; "genre N" for a code without a name.
[[nodiscard]] std::string GenreName(std::uint16_t code);

}  // namespace readers
