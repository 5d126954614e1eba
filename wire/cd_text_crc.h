// SPDX-License-Identifier: GPL-3.0-or-later
// The CRC of a CD-TEXT pack: CRC-16 with polynomial 0x1021 over its first 16 bytes, inverted,
// as the pack stores it (high byte first). Both the layer that writes packs and the readers
// that check them use this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mmc {

inline constexpr std::size_t kCdTextCrcCoveredBytes = 16;

[[nodiscard]] constexpr std::uint16_t CdTextPackCrc(
    std::span<const std::uint8_t, kCdTextCrcCoveredBytes> bytes) {
    constexpr std::uint16_t kPolynomial = 0x1021;
    constexpr std::uint16_t kTopBit = 0x8000;
    constexpr int kBitsPerByte = 8;
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc = static_cast<std::uint16_t>(crc ^ byte << kBitsPerByte);
        for (int bit = 0; bit < kBitsPerByte; ++bit) {
            crc = static_cast<std::uint16_t>((crc & kTopBit) != 0 ? crc << 1 ^ kPolynomial
                                                                  : crc << 1);
        }
    }
    return static_cast<std::uint16_t>(~crc);
}

}  // namespace mmc
