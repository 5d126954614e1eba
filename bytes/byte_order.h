// SPDX-License-Identifier: GPL-3.0-or-later
// Multi-byte fields of wire structs, stored as plain bytes so that every struct built from them
// has alignment 1 and no padding. Request blocks are little-endian; SCSI replies are big-endian.
#pragma once

#include <array>
#include <cstdint>

namespace bytes {

// Get and Set work by shifts, not by copying memory, so the stored order is the same on any host:
// 0x1234 is held as 34 12.
struct Le16 {
    std::array<std::uint8_t, 2> bytes;

    [[nodiscard]] constexpr std::uint16_t Get() const {
        // Both bytes promote to int before the shift, so the high byte keeps its bits: 0x34 | 0x12
        // << 8 gives 0x1234.
        return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
    constexpr void Set(std::uint16_t value) {
        bytes = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    }
};

struct Le32 {
    std::array<std::uint8_t, 4> bytes;

    [[nodiscard]] constexpr std::uint32_t Get() const {
        // Each byte is widened to unsigned 32 bits first; as a promoted int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 |
               static_cast<std::uint32_t>(bytes[3]) << 24;
    }
    constexpr void Set(std::uint32_t value) {
        // Each cast keeps only the low eight bits, so 0x12345678 is stored as 78 56 34 12.
        bytes = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    }
};

struct Be16 {
    std::array<std::uint8_t, 2> bytes;

    [[nodiscard]] constexpr std::uint16_t Get() const {
        // The first byte is the high one, so 12 34 reads as 0x1234.
        return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    }
    constexpr void Set(std::uint16_t value) {
        bytes = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    }
};

struct Be32 {
    std::array<std::uint8_t, 4> bytes;

    [[nodiscard]] constexpr std::uint32_t Get() const {
        return static_cast<std::uint32_t>(bytes[0]) << 24 |
               static_cast<std::uint32_t>(bytes[1]) << 16 |
               static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
    }
    constexpr void Set(std::uint32_t value) {
        bytes = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    }
};

// Wire structs rely on these sizes for their field offsets, so a member that changes one stops the
// build.
static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);
static_assert(sizeof(Le32) == 4 && alignof(Le32) == 1);
static_assert(sizeof(Be16) == 2 && alignof(Be16) == 1);
static_assert(sizeof(Be32) == 4 && alignof(Be32) == 1);

}  // namespace bytes
