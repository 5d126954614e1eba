// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a bus file: the JSON description of adapters, devices, drives and discs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <variant>

#include "shim/emulated/bus_file/bus_description.h"

namespace shim {

inline constexpr std::size_t kMaxBusFileBytes = 1 << 20;

// The bus, or one line naming the file, the place and the fault. A disc file that fails leaves
// its tray empty after one line on `notices`.
[[nodiscard]] std::variant<BusDescription, std::string> ReadBusFile(
    const std::filesystem::path& path, std::ostream& notices);

}  // namespace shim
