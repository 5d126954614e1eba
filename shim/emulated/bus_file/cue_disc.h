// SPDX-License-Identifier: GPL-3.0-or-later
// The disc a CUE sheet describes, as a drive serves it: its TOC, codes and CD-TEXT, from the
// sheet itself or from a raw CD-TEXT file. Shared by a bus file's "cue" disc and the bus of one
// sheet alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shim/emulated/bus_file/drive_file.h"
#include "shim/emulated/media/cd_text_sheet.h"
#include "shim/emulated/media/disc_description.h"

namespace shim {

struct CueDiscSettings {
    // Where the last track's file is not there at all; else the sheet has no lead-out.
    std::optional<Msf> leadOut;
    // How a fault of a sheet without its lead-out ends, after the reason (", and ...").
    std::string_view withoutLeadOut;
    // Served instead of the sheet's texts and its CDTEXTFILE.
    std::optional<std::filesystem::path> cdTextFile;
    CdTextSheet form;  // the character code and TAB repeats the texts are written in
};

// The disc, or its fault as one line, escaped, naming the sheet or the CD-TEXT file. Texts the
// character code cannot hold cost the disc its CD-TEXT, not its TOC, after a notice.
[[nodiscard]] std::variant<DiscDescription, std::string> ReadCueSheetDisc(
    const std::filesystem::path& cue, const CueDiscSettings& settings, const DriveContext& context);

}  // namespace shim
