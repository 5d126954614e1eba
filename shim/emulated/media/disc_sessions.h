// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions of a disc: runs of tracks with their own lead-in and lead-out, as a disc burnt in
// several sittings, or an Enhanced CD (its audio in session 1, its data in session 2), has them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shim/emulated/media/disc_description.h"
#include "wire/msf.h"

namespace shim {

using mmc::kSessionGapFrames;
using mmc::kSessionLeadInFrames;
using mmc::kSessionLeadOutFrames;
using mmc::kSessionPregapFrames;

// The first fault of the tracks' sessions: they count on from 1 in track order, and each new
// session starts far enough after the last track of the one before for its lead-out and
// lead-in to fit: after the session's lead-out in `leadOuts`, or kSessionGapFrames after the
// start of the track before.
[[nodiscard]] std::optional<std::string> CheckSessions(
    const std::vector<TocTrack>& tracks, const std::map<std::uint8_t, Msf>& leadOuts = {});

// What a CUE sheet says of the room before a new session: CDRWIN's REM LEAD-OUT (of the
// session before) and REM LEAD-IN (of the new one), and how the first track's pregap is given.
struct SessionGapGiven {
    std::optional<std::uint32_t> leadOut;
    std::optional<std::uint32_t> leadIn;
    bool pregapSilence = false;  // a PREGAP: silence in no file
    bool pregapInFile = false;   // an INDEX 00: the pregap is in the track's file
};

// The silence in no file before a new session's first track whose files hold no gap (it starts
// a FILE of its own). A PREGAP alone is taken as the whole room, as sheets written for it give
// it; otherwise the lead-out and lead-in as given or standard, and 150 frames of pregap where
// the sheet gives none.
[[nodiscard]] std::uint32_t SessionGapInNoFile(const SessionGapGiven& given);

[[nodiscard]] std::uint8_t LastSession(const DiscDescription& disc);

// The tracks of one session, first and last; the session must be on the disc.
struct SessionTracks {
    const TocTrack* first = nullptr;
    const TocTrack* last = nullptr;
};
[[nodiscard]] SessionTracks TracksOf(const DiscDescription& disc, std::uint8_t session);

// Where the session's lead-out starts: the disc's for the last session, else where the disc
// places it or kSessionGapFrames before the next session's first track.
[[nodiscard]] Msf SessionLeadOut(const DiscDescription& disc, std::uint8_t session);

}  // namespace shim
