// SPDX-License-Identifier: GPL-3.0-or-later
// Raw CD-TEXT files as burning and ripping tools write them, served byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace shim {

// The READ TOC format 5 reply the file gives: a file with the 4-byte header (size 4 + 18k, its
// first two bytes big-endian giving size - 2) as it is; packs only (size 18k) with the header
// a drive puts in front; packs only and one trailing byte (size 18k + 1) without that byte.
// Anything else, no packs or more than 256 is a fault.
[[nodiscard]] std::variant<std::vector<std::uint8_t>, std::string> LoadCdTextFile(
    const std::filesystem::path& path);

}  // namespace shim
