// SPDX-License-Identifier: GPL-3.0-or-later
// Which session each track is in: READ TOC format 2 (the full TOC) names the session of every
// track; format 1 (session information), for drives without format 2, only the first track of
// the last session.
#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

struct FullToc {
    int firstSession = 0;
    int lastSession = 0;
    std::map<int, int> trackSessions;          // track number to session number
    std::map<int, std::uint32_t> sessionEnds;  // session number to its lead-out, absolute frames
};

struct SessionInfo {
    int firstSession = 0;
    int lastSession = 0;
    int firstTrackInLast = 0;
};

// Reads only the position entries (ADR 1) of tracks and lead-outs; refuses a reply that gives
// a track two sessions, an entry a session outside the header's, or a track a session before
// the session of a track numbered below it.
[[nodiscard]] ReadResult<FullToc> DecodeFullToc(std::span<const std::uint8_t> reply);
[[nodiscard]] ReadResult<SessionInfo> DecodeSessionInfo(std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<FullToc> ReadFullToc(aspi::CommandContext& context,
                                              aspi::DeviceLocation location);
[[nodiscard]] ReadResult<SessionInfo> ReadSessionInfo(aspi::CommandContext& context,
                                                      aspi::DeviceLocation location);

}  // namespace readers
