// SPDX-License-Identifier: GPL-3.0-or-later
// Formatted Q sub-channel of any bytes: a position is given only with a CRC that matches and
// fields in range, and only from the sixteen bytes of one sector.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/decoder_input.h"
#include "readers/q_subchannel_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> q(data, size);
    const auto position = readers::DecodeFormattedQ(q);
    if (position) {
        constexpr std::uint32_t kLastFrame = 100 * 60 * 75 - 1;
        fuzz::Require(size >= 16 && position->track >= 1 && position->track <= 99 &&
                      position->index >= 0 && position->index <= 99 && position->control <= 0x0F &&
                      position->relative <= kLastFrame && position->absolute <= kLastFrame);
        // Bytes past the sector's sixteen change nothing.
        const auto again = readers::DecodeFormattedQ(q.first(16));
        fuzz::Require(again && again->absolute == position->absolute &&
                      again->track == position->track && again->index == position->index);
    }
    return 0;
}
