// SPDX-License-Identifier: GPL-3.0-or-later
// The report's command line, read without Qt: which drives, which form, or the status to exit
// with at once (help, version, a usage fault already named on standard error).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "aspi/device_location.h"

namespace report {

enum class Selection { kFirst, kOne, kAll };

struct Options {
    Selection selection = Selection::kFirst;
    aspi::DeviceLocation drive;  // for kOne
    bool json = false;
};

// "1:0" or "1:0:2": the adapter and target below 256, the LUN below 8.
[[nodiscard]] std::optional<aspi::DeviceLocation> ParseDrive(std::string_view text);

// `arguments` without the program's name. Help and version go to `out`, faults to `err`.
[[nodiscard]] std::variant<Options, int> ParseOptions(std::span<const std::string_view> arguments,
                                                      std::ostream& out, std::ostream& err);

}  // namespace report
