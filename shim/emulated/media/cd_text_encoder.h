// SPDX-License-Identifier: GPL-3.0-or-later
// Packing a sheet of texts into the CD-TEXT packs that READ TOC format 5 gives: block 0 in the
// sheet's character code, each text closed by its terminator (two zero bytes in double-byte
// MS-JIS) and run on across pack boundaries, the size-information packs last, every pack with
// its CRC.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "shim/emulated/media/cd_text_sheet.h"
#include "wire/mmc_layouts.h"

namespace shim {

// The packs, or why the sheet does not fit: more than 256 packs, or a text with a character
// that its character code does not have.
[[nodiscard]] std::variant<std::vector<mmc::CdTextPack>, std::string> EncodeCdText(
    const CdTextSheet& sheet);

// The whole READ TOC format 5 reply: the header (data length = packs x 18 + 2), then the packs.
[[nodiscard]] std::vector<std::uint8_t> CdTextReplyOf(std::span<const mmc::CdTextPack> packs);

}  // namespace shim
