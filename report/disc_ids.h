// SPDX-License-Identifier: GPL-3.0-or-later
// The IDs under which the disc databases hold a disc: MusicBrainz (computed by libdiscid),
// freedb/CDDB, AccurateRip and the CUETools database, each from the TOC as its database defines.
#pragma once

#include <optional>

#include "report/report_model.h"

namespace report {

// Nothing for a disc without audio tracks. The freedb ID counts every track and runs to the
// disc's lead-out. Data tracks after the last audio track are left out of the MusicBrainz and
// CUETools IDs, whatever the sessions say, the audio ending 11,400 frames (the lead-out, lead-in
// and pregap between two sessions) before the first of them. The AccurateRip ID sums the audio
// tracks and the disc's lead-out.
[[nodiscard]] std::optional<DiscIds> ComputeDiscIds(const DiscReport& disc);

}  // namespace report
