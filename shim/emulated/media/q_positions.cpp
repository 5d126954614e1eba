// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/q_positions.h"

namespace shim {
namespace {

// Finds the track whose region holds a frame, then derives the index and the time in the track
// from that track's start and later indexes.
std::uint32_t RegionStart(const TocTrack& track, bool first) {
    if (first) {
        return 0;
    }
    return track.pregapStart ? track.pregapStart->Frames() : track.start.Frames();
}

}  // namespace

std::optional<QPosition> QPositionAt(const DiscDescription& disc, std::uint32_t frame) {
    if (disc.tracks.empty() || frame >= disc.leadOut.Frames()) {
        return std::nullopt;
    }
    const TocTrack* found = &disc.tracks.front();
    for (const TocTrack& track : disc.tracks) {
        // The last region that begins at or before the frame wins, so the tracks must be in disc
        // order; the first one begins at 0 and matches every frame.
        if (RegionStart(track, &track == &disc.tracks.front()) <= frame) {
            found = &track;
        }
    }
    QPosition position;
    position.track = found->number;
    position.control = found->control;
    position.absolute = Msf::FromFrames(frame);
    const std::uint32_t start = found->start.Frames();
    if (frame < start) {
        position.index = 0;
        // With a start at 150, frame 149 gives 00:00:01 and frame 0 gives 00:02:00.
        position.relative = Msf::FromFrames(start - frame);
        return position;
    }
    position.relative = Msf::FromFrames(frame - start);
    for (const Msf& later : found->laterIndexes) {
        // The index starts from its default of 1: with later indexes at 500 and 900, frame 600 is
        // in index 2.
        if (later.Frames() <= frame && position.index < 99) {
            ++position.index;
        }
    }
    return position;
}

}  // namespace shim
