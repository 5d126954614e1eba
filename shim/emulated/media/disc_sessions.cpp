// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/disc_sessions.h"

namespace shim {

// Checks how a disc's tracks fall into sessions and works out where each session ends.
// CheckSessions compares each track with the one before it and stops at the first fault; the
// lookups then walk the same ordered track list. SessionLeadOut subtracts kSessionGapFrames from a
// later session's start unless a lead-out is placed, and CheckSessions, given the same lead-outs,
// is what keeps that subtraction from reaching back to the track before.
std::optional<std::string> CheckSessions(const std::vector<TocTrack>& tracks,
                                         const std::map<std::uint8_t, Msf>& leadOuts) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TocTrack& track = tracks[i];
        const std::uint8_t expected = i == 0 ? 1 : tracks[i - 1].session;
        if (track.session != expected && (i == 0 || track.session != expected + 1)) {
            return "track " + std::to_string(track.number) + " is in session " +
                   std::to_string(track.session) +
                   ", where sessions count on from 1 in track order";
        }
        if (i == 0 || track.session == expected) {
            continue;
        }
        const TocTrack& before = tracks[i - 1];
        // A placed lead-out replaces the gap rule, so a session may then follow more closely than
        // kSessionGapFrames.
        if (const auto leadOut = leadOuts.find(before.session); leadOut != leadOuts.end()) {
            if (leadOut->second.Frames() <= before.start.Frames()) {
                return "session " + std::to_string(before.session) +
                       " ends where its files end, which is not after the start of track " +
                       std::to_string(before.number);
            }
        } else if (track.start.Frames() <= before.start.Frames() + kSessionGapFrames) {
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

// The pointers refer into disc.tracks, so they hold only while that vector lives unchanged; both
// stay null for a session with no track.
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

std::uint32_t SessionGapInNoFile(const SessionGapGiven& given) {
    if (given.pregapSilence && !given.leadOut && !given.leadIn) {
        return 0;
    }
    // With a lead-out of 6750 and a lead-in of 4500 given and no pregap, this is 6750 + 4500 + 150
    // = 11400 frames.
    return given.leadOut.value_or(kSessionLeadOutFrames) +
           given.leadIn.value_or(kSessionLeadInFrames) +
           (given.pregapSilence || given.pregapInFile ? 0 : kSessionPregapFrames);
}

Msf SessionLeadOut(const DiscDescription& disc, std::uint8_t session) {
    if (const auto placed = disc.sessionLeadOuts.find(session);
        placed != disc.sessionLeadOuts.end()) {
        return placed->second;
    }
    // Tracks are in session order, so the first with a higher session opens the next one.
    for (const TocTrack& track : disc.tracks) {
        if (track.session > session) {
            return Msf::FromFrames(track.start.Frames() - kSessionGapFrames);
        }
    }
    return disc.leadOut;
}

}  // namespace shim
