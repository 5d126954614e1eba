// SPDX-License-Identifier: GPL-3.0-or-later
// The CRC-16 a CD's sub-channel Q and its CD-TEXT packs carry: polynomial x^16 + x^12 + x^5 + 1
// (0x1021), starting from 0, most significant bit first; both store its ones' complement, high
// byte first. The one computation for the layer that writes them and the readers that check them.
#pragma once

#include <cstdint>
#include <span>

namespace mmc {

[[nodiscard]] constexpr std::uint16_t InvertedCrc16(std::span<const std::uint8_t> bytes) {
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
