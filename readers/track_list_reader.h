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

struct TrackListEntry {
    int number = 0;
    std::uint32_t start = 0;   // absolute frames, as the TOC line gives them
    std::uint8_t control = 0;  // the low four bits of ADR/control
};

struct TrackList {
    int firstTrack = 0;
    int lastTrack = 0;
    std::vector<TrackListEntry> tracks;
    std::uint32_t leadOut = 0;
};

// Stricter than the window's TOC line on the same reading (readers/toc_decoder.h), whose
// refusals it gives in the same words: it refuses as well a first track below 1 or a last above
// 99 ("first track F, last track L"), a reserved byte set in a descriptor (bytes 0 and 3, and
// address byte 0 in MSF form), a second from 60 or a frame from 75 ("descriptor K at MM:SS:FF"),
// and a start before the one of the descriptor before it, the lead-out's too.
[[nodiscard]] ReadResult<TrackList> DecodeTrackList(std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<TrackList> ReadTrackList(aspi::CommandContext& context,
                                                  aspi::DeviceLocation location);

}  // namespace readers
