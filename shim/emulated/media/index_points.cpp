// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/index_points.h"

namespace shim {

// Walks neighbouring tracks in order and words the first place where one begins at or before the
// last index of its predecessor, counted in frames.
std::uint32_t LastIndexFrames(const TocTrack& track) {
    return track.laterIndexes.empty() ? track.start.Frames() : track.laterIndexes.back().Frames();
}

std::optional<std::string> CheckIndexes(const std::vector<TocTrack>& tracks) {
    for (std::size_t i = 1; i < tracks.size(); ++i) {
        const TocTrack& track = tracks[i];
        const std::uint32_t begins =
            track.pregapStart ? track.pregapStart->Frames() : track.start.Frames();
        // Equality is a clash too: after a last index at frame 5000, this track must begin at 5001
        // or later.
        if (begins <= LastIndexFrames(tracks[i - 1])) {
            return "track " + std::to_string(track.number) + " begins (at its INDEX " +
                   (track.pregapStart ? "00" : "01") + ") before the last index of track " +
                   std::to_string(tracks[i - 1].number) + " ends";
        }
    }
    return std::nullopt;
}

}  // namespace shim
