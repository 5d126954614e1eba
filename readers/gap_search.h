// SPDX-License-Identifier: GPL-3.0-or-later
// Where each track really begins: its pregap (INDEX 00), its later index points and audio hidden
// before track 1, from the Q sub-channel of single sectors (READ CD), found by halving the
// frames between what the TOC and earlier reads already say, never by reading them all.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"
#include "readers/q_subchannel_decoder.h"
#include "readers/track_list_reader.h"

namespace readers {

struct IndexPoint {
    int number = 0;
    std::uint32_t start = 0;  // absolute frames
};

struct TrackGaps {
    int track = 0;
    std::uint32_t pregap = 0;         // frames of INDEX 00 before INDEX 01
    std::vector<IndexPoint> indexes;  // INDEX 00 (with a pregap), 01, 02 … in order
};

struct HiddenTrack {
    std::uint32_t start = 0;  // absolute frames: 00:02:00
    std::uint32_t length = 0;
};

struct GapSearch {
    std::vector<TrackGaps> tracks;  // one for each track of the list, in its order
    std::optional<HiddenTrack> hiddenTrack;
    int commands = 0;  // READ CDs sent
    int sectors = 0;   // sectors they read
};

// One sector's Q (nothing when it is no position to go by), or why it could not be read.
using QReader = std::function<ReadResult<std::optional<QPosition>>(std::uint32_t frame)>;

// `sessionStarts` holds the numbers of the tracks that begin a later session: before each lie
// the lead-out and lead-in, which no READ CD reaches, so only the 150 frames before it are
// searched and the track before ends 11400 frames before it. A drive that refuses the first
// READ CD, or gives no Q position in it, leaves the search refused: not supported.
[[nodiscard]] ReadResult<GapSearch> SearchGaps(const TrackList& list,
                                               const std::vector<int>& sessionStarts,
                                               const QReader& read);

// READ CD of one sector with the formatted Q sub-channel and no main channel.
[[nodiscard]] ReadResult<std::optional<QPosition>> ReadSectorQ(aspi::CommandContext& context,
                                                               aspi::DeviceLocation location,
                                                               std::uint32_t frame);

[[nodiscard]] ReadResult<GapSearch> SearchGaps(aspi::CommandContext& context,
                                               aspi::DeviceLocation location, const TrackList& list,
                                               const std::vector<int>& sessionStarts);

}  // namespace readers
