// SPDX-License-Identifier: GPL-3.0-or-later
// The report's command line, read without Qt: which drives, which form, or the status to exit
// with at once and what to write first (help, version, a usage fault).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "aspi/device_location.h"
#include "platform/bus_choice.h"
#include "platform/command_line.h"

namespace report {

// kNamed: the drive by the name users know it by (a device node or the kernel's address).
enum class Selection { kFirst, kOne, kNamed, kAll };

struct Options {
    Selection selection = Selection::kFirst;
    aspi::DeviceLocation drive;  // for kOne
    std::string device;          // for kNamed
    bool list = false;           // one line a drive, every drive, and no disc read
    bool json = false;
    bool gaps = false;      // search the Q sub-channel for pregaps and index points
    bool cueSheet = false;  // write the disc as a CUE sheet instead of the report
    std::string cueFilePattern;
    platform::BusChoice bus;  // --cue or --bus, for the layer
};

using platform::Finished;

// "1:0" or "1:0:2": the adapter and target below 256, the LUN below 8.
[[nodiscard]] std::optional<aspi::DeviceLocation> ParseDrive(std::string_view text);

// `arguments` without the program's name.
[[nodiscard]] std::variant<Options, Finished> ParseOptions(
    std::span<const std::string_view> arguments);

}  // namespace report
