// SPDX-License-Identifier: GPL-3.0-or-later
// The bus of one CUE sheet: a rip served as the disc of one CD-ROM drive, as a bus file's "cue"
// disc would be.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <variant>

#include "shim/emulated/bus_file/bus_description.h"

namespace shim {

// One adapter with one CD-ROM drive of the default identity at target 0, LUN 0, its disc the
// sheet's; or, where the sheet cannot be served, one line naming it and the fault: given by
// itself, the sheet is all the bus there is, so an empty tray would hide the fault.
[[nodiscard]] std::variant<BusDescription, std::string> ReadCueSheetBus(
    const std::filesystem::path& sheet, std::ostream& notices);

}  // namespace shim
