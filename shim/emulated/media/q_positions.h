// SPDX-License-Identifier: GPL-3.0-or-later
// What the Q sub-channel of a sector says about where it is: its track, its index and its time
// in the track, as a pressed disc carries them.
#pragma once

#include <cstdint>
#include <optional>

#include "shim/emulated/media/disc_description.h"

namespace shim {

struct QPosition {
    std::uint8_t track = 1;
    std::uint8_t index = 1;
    std::uint8_t control = 0;
    // Counted from INDEX 01; in a pregap it counts down towards it, as on a disc (the pregap's
    // last frame says 00:00:01).
    Msf relative;
    Msf absolute;
};

// The position of the sector at `frame` (from 00:00:00), nothing on or past the lead-out.
// A track's region begins at its INDEX 00 when it has one, else at its INDEX 01; the frames
// before track 1's INDEX 01 are its INDEX 00.
[[nodiscard]] std::optional<QPosition> QPositionAt(const DiscDescription& disc,
                                                   std::uint32_t frame);

}  // namespace shim
