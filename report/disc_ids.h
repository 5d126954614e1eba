// SPDX-License-Identifier: GPL-3.0-or-later
// The MusicBrainz and freedb disc IDs of a disc's audio tracks, computed by libdiscid.
#pragma once

#include <optional>

#include "report/report_model.h"

namespace report {

// Nothing for a disc without audio tracks, or when whether its data tracks make it an Enhanced
// CD is not known (their sessions unread). An Enhanced CD's trailing data tracks in a later
// session are left out, its audio ending 11,400 frames (the lead-out, lead-in and pregap
// between the sessions) before the first of them.
[[nodiscard]] std::optional<DiscIds> ComputeDiscIds(const DiscReport& disc);

}  // namespace report
