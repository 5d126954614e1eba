// SPDX-License-Identifier: GPL-3.0-or-later
// A disc from a CUE sheet, read with libcue: the TOC from the tracks' INDEX 01 positions, FLAGS,
// modes and REM SESSION lines, the Q sub-channel's codes from CATALOG and ISRC, the CD-TEXT from
// the sheet's texts (or from the CD-TEXT file it names).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shim/emulated/media/cd_text_sheet.h"
#include "shim/emulated/media/disc_description.h"

namespace shim {

inline constexpr std::size_t kMaxCueSheetBytes = 1 << 20;

struct CueDisc {
    std::vector<TocTrack> tracks;
    // From the length of the last track's file; when that file cannot be had, why not.
    std::optional<Msf> leadOut;
    std::string leadOutFault;
    std::map<std::uint8_t, Msf> sessionLeadOuts;  // where a session's files end, by session
    std::string mcn;                              // CATALOG
    CdTextSheet texts;
    std::optional<std::filesystem::path> cdTextFile;  // CDTEXTFILE, beside the sheet
    // What the disc is served as although it is not what its files promise: "track file
    // /discs/cut.wav is cut short: its header gives 58800 stereo samples, the file holds 28672".
    std::vector<std::string> notices;
};

// The disc, or the fault (without the file's name, which the caller adds).
[[nodiscard]] std::variant<CueDisc, std::string> LoadCueSheet(const std::filesystem::path& path);

}  // namespace shim
