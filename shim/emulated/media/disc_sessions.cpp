// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/disc_sessions.h"

namespace shim {

// Checks that sessions count on from 1 with room between them, and finds a session's tracks and
// lead-out. Sessions exist only as a number on each track, so the lookups scan the list and rely
// on the order checked here.
std::optional<std::string> CheckSessions(const std::vector<TocTrack>& tracks) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TocTrack& track = tracks[i];
        const std::uint8_t expected = i == 0 ? 1 : tracks[i - 1].session;
        if (track.session != expected && (i == 0 || track.session != expected + 1)) {
            return "track " + std::to_string(track.number) + " is in session " +
                   std::to_string(track.session) +
                   ", where sessions count on from 1 in track order";
        }
        // The bound is strict, which puts the earlier session's lead-out after its last track's
        // start: with that track at frame 150, the next session may start at 11551, not at 11550.
        if (i > 0 && track.session != expected &&
            track.start.Frames() <= tracks[i - 1].start.Frames() + kSessionGapFrames) {
            return "track " + std::to_string(track.number) + " starts session " +
                   std::to_string(track.session) + " less than " +
                   std::to_string(kSessionGapFrames) +
                   " frames (a lead-out, a lead-in and a pregap) after the start of track " +
                   std::to_string(tracks[i - 1].number);
        }
    }
    return std::nullopt;
}

std::uint8_t LastSession(const DiscDescription& disc) {
    return disc.tracks.empty() ? std::uint8_t{1} : disc.tracks.back().session;
}

// The pointers lead into disc.tracks and hold only while that vector is unchanged; both stay null
// for a session without tracks.
SessionTracks TracksOf(const DiscDescription& disc, std::uint8_t session) {
    SessionTracks tracks;
    for (const TocTrack& track : disc.tracks) {
        if (track.session == session) {
            tracks.first = tracks.first == nullptr ? &track : tracks.first;
            tracks.last = &track;
        }
    }
    return tracks;
}

Msf SessionLeadOut(const DiscDescription& disc, std::uint8_t session) {
    for (const TocTrack& track : disc.tracks) {
        if (track.session > session) {
            // Unsigned, so it relies on the gap CheckSessions demands: a start at 11551 gives 151.
            return Msf::FromFrames(track.start.Frames() - kSessionGapFrames);
        }
    }
    return disc.leadOut;
}

}  // namespace shim
