// SPDX-License-Identifier: GPL-3.0-or-later
// What libcue reads without a word but not as the sheet means it, checked line by line before
// the sheet goes to libcue: it cuts texts and names longer than it keeps, runs an unclosed quote
// (double or single) on into what follows, and takes any digits as an MM:SS:FF time. And what
// libcue reads and then drops: the type of each FILE, the CATALOG number, the sessions of REM
// SESSION lines, as rippers write them for discs of several sessions, and CDRWIN's REM LEAD-OUT
// and REM LEAD-IN lengths. libcue stays the parser; this
// only looks at the lines' words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shim/emulated/media/track_file_length.h"

namespace shim {

// The longest line libcue surely keeps whole: it cuts a quoted text at 1022 bytes.
inline constexpr std::size_t kMaxCueLineBytes = 1022;

struct CueSheetLines {
    // By the name as libcue gives it (without its quotes).
    std::map<std::string, TrackFileType, std::less<>> fileTypes;
    std::string catalog;  // 13 digits, or empty
    // The session of each TRACK line in order: 1 until a REM SESSION says otherwise.
    std::vector<std::uint8_t> trackSessions;
    // The FILE lines' names in order, and for each TRACK line the place in that list of the
    // FILE each of its INDEX lines stands in (by index number), which libcue does not keep: a
    // ripper's sheet puts a track's INDEX 00 in the file before the one of its INDEX 01.
    std::vector<std::string> files;
    std::vector<std::map<int, std::size_t>> indexFiles;
    // CDRWIN's REM LEAD-OUT and REM LEAD-IN in frames, by the session they are written in.
    std::map<std::uint8_t, std::uint32_t> leadOuts;
    std::map<std::uint8_t, std::uint32_t> leadIns;
};

// What libcue drops, or the first fault, "line 4: ...".
[[nodiscard]] std::variant<CueSheetLines, std::string> ReadCueSheetLines(std::string_view sheet);

}  // namespace shim
