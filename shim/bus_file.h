// Reading a bus file: the JSON description of adapters, devices, drives and discs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

#include "shim/bus_description.h"

namespace shim {

inline constexpr std::size_t kMaxBusFileBytes = 1 << 20;

// The bus, or one line naming the file, the place and the fault.
[[nodiscard]] std::variant<BusDescription, std::string> ReadBusFile(
    const std::filesystem::path& path);

}  // namespace shim
