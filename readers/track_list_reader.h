// SPDX-License-Identifier: GPL-3.0-or-later
// The disc's tracks from READ TOC format 0 in MSF form: where each begins, its control bits, and
// where the lead-out begins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

struct TocTrack {
    int number = 0;
    std::uint32_t start = 0;   // absolute frames, as the TOC line gives them
    std::uint8_t control = 0;  // the low four bits of ADR/control
};

struct TrackList {
    int firstTrack = 0;
    int lastTrack = 0;
    std::vector<TocTrack> tracks;
    std::uint32_t leadOut = 0;
};

// Refuses a reply whose tracks are not first to last in order, then the lead-out, with starts
// that never go back, or whose addresses are not MSF.
[[nodiscard]] ReadResult<TrackList> DecodeTrackList(std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<TrackList> ReadTrackList(aspi::CommandContext& context,
                                                  aspi::DeviceLocation location);

}  // namespace readers
