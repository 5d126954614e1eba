// SPDX-License-Identifier: GPL-3.0-or-later
// The disc as a CUE sheet, one FILE a track as rippers name them: the catalogue number, the
// CD-TEXT of block 0, each track's mode, FLAGS and ISRC, its INDEX points from the gap search
// (INDEX 01 alone without it), and REM SESSION for a later session.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/report_model.h"

namespace report {

// `%n` of a file-name pattern is the track's number in two digits, `%%` a percent sign.
inline constexpr std::string_view kDefaultCueFilePattern = "%n.wav";

// Why the pattern cannot name the files, if it cannot: it lacks %n, holds a quote, a control
// character or another % sequence.
[[nodiscard]] std::optional<std::string> CheckCueFilePattern(std::string_view pattern);

// Each track's file begins at its INDEX 00 when the search found one (at 00:02:00 for track 1)
// and ends where the next one begins, or at its session's lead-out, the gap to the next session
// being the track's POSTGAP. Track 1 starting past 00:02:00 without a found INDEX 00 has that
// gap as PREGAP. Texts are written as they are, a double quote as a single one.
[[nodiscard]] std::string WriteCueSheet(const DiscReport& disc, std::string_view filePattern);

}  // namespace report
