// SPDX-License-Identifier: GPL-3.0-or-later
// One sector's formatted Q sub-channel (READ CD, sub-channel selection 010b): where the sector
// is, when its Q is a position (ADR 1) that its CRC vouches for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace readers {

struct QPosition {
    int track = 0;               // 1 to 99
    int index = 0;               // 0 to 99
    std::uint8_t control = 0;    // the four control bits, as the TOC gives them
    std::uint32_t relative = 0;  // frames: in the track, or to its INDEX 01 in a pregap
    std::uint32_t absolute = 0;  // frames from 00:00:00, as the TOC counts them
};

// Nothing for fewer than 16 bytes, a CRC that does not match, another ADR (a catalogue number,
// an ISRC), the lead-out, or a field that is no BCD or out of range: a sector to skip.
[[nodiscard]] std::optional<QPosition> DecodeFormattedQ(std::span<const std::uint8_t> q);

}  // namespace readers
