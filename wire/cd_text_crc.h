// SPDX-License-Identifier: GPL-3.0-or-later
// The CRC of a CD-TEXT pack: the CD's CRC-16 over its first 16 bytes, inverted, as the pack
// stores it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/crc16.h"

namespace mmc {

inline constexpr std::size_t kCdTextCrcCoveredBytes = 16;

[[nodiscard]] constexpr std::uint16_t CdTextPackCrc(
    std::span<const std::uint8_t, kCdTextCrcCoveredBytes> bytes) {
    return InvertedCrc16(bytes);
}

}  // namespace mmc
