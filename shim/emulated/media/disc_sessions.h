// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions of a disc: runs of tracks with their own lead-in and lead-out, as a disc burnt in
// several sittings, or an Enhanced CD (its audio in session 1, its data in session 2), has them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shim/emulated/media/disc_description.h"

namespace shim {

// Between the last track of a session and the first of the next: the session's lead-out
// (6750 frames), the next one's lead-in (4500) and the first track's pregap (150).
inline constexpr std::uint32_t kSessionLeadOutFrames = 6750;
inline constexpr std::uint32_t kSessionGapFrames = 11400;

// The first fault of the tracks' sessions: they count on from 1 in track order, and each new
// session starts far enough after the last track of the one before for its lead-out and
// lead-in to fit.
[[nodiscard]] std::optional<std::string> CheckSessions(const std::vector<TocTrack>& tracks);

[[nodiscard]] std::uint8_t LastSession(const DiscDescription& disc);

// The tracks of one session, first and last; the session must be on the disc.
struct SessionTracks {
    const TocTrack* first = nullptr;
    const TocTrack* last = nullptr;
};
[[nodiscard]] SessionTracks TracksOf(const DiscDescription& disc, std::uint8_t session);

// Where the session's lead-out starts: the disc's for the last session, else kSessionGapFrames
// before the next session's first track.
[[nodiscard]] Msf SessionLeadOut(const DiscDescription& disc, std::uint8_t session);

}  // namespace shim
