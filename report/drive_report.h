// SPDX-License-Identifier: GPL-3.0-or-later
// Reads everything the report says of one drive: its identity, profiles and capabilities, then,
// when a disc is in it, the tracks, sessions, codes and CD-TEXT.
#pragma once

#include <optional>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/disc_information_reader.h"
#include "readers/session_reader.h"
#include "readers/track_list_reader.h"
#include "report/report_model.h"

namespace report {

// What the disc's commands gave; an absent one failed or was refused.
struct DiscReadings {
    readers::TrackList list;
    std::optional<readers::FullToc> fullToc;
    std::optional<readers::SessionInfo> sessionInfo;
    std::optional<readers::DiscInformation> information;
};

// The tracks with their sessions and lengths, and the disc's status and session count. A track
// that ends a session is as long as up to that session's lead-out, known only from the full TOC.
[[nodiscard]] DiscReport AssembleDisc(const DiscReadings& readings);

// `searchGaps`: also the gap search, which costs a few READ CDs a track.
[[nodiscard]] DriveReport ReadDriveReport(aspi::CommandContext& context,
                                          aspi::DeviceLocation location, bool searchGaps = false);

// The drive's identity (INQUIRY) and whether a disc is in it (TEST UNIT READY), nothing of the
// disc itself: a list of drives is quick, and spins up no disc.
[[nodiscard]] ListedDrive ReadListedDrive(aspi::CommandContext& context,
                                          aspi::DeviceLocation location);

}  // namespace report
