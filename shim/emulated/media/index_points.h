// SPDX-License-Identifier: GPL-3.0-or-later
// The index points of a disc's tracks (INDEX 00 before a track's start, INDEX 02 on after it)
// in the order a disc has them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shim/emulated/media/disc_description.h"

namespace shim {

// Where the last index of the track begins: its last later index, else its start.
[[nodiscard]] std::uint32_t LastIndexFrames(const TocTrack& track);

// Why the tracks' indexes are out of order, if they are: a pregap that begins at or before the
// last index of the track before, or a later index at or past the track after.
[[nodiscard]] std::optional<std::string> CheckIndexes(const std::vector<TocTrack>& tracks);

}  // namespace shim
