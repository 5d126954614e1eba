// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the "drive" and "disc" objects of a bus file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "shim/emulated/bus_file/json_fields.h"
#include "shim/emulated/drive/drive_description.h"

namespace shim {

// Where a drive is described: the file that names further files, the stream that hears of a
// disc that cannot be had (the tray is then empty), and the device's name in that notice.
struct DriveContext {
    std::filesystem::path busFile;
    std::ostream& notices;
    std::string where;  // "adapter 0 target 3 LUN 0"
};

// The drive of a device of `deviceType`; `value` null gives the defaults of that type.
[[nodiscard]] DriveDescription ReadDrive(const nlohmann::json* value, std::uint8_t deviceType,
                                         const std::string& pointer, LoadFault& fault,
                                         const DriveContext& context);

// The drive's profiles, what it reads and writes, its speed and buffer; a plain CD-ROM drive's
// where the object does not say.
[[nodiscard]] DriveCapabilities ReadDriveCapabilities(ObjectReader& reader);

// The disc in the tray, or none when the object says so or a disc file fails (after one
// notice).
[[nodiscard]] std::optional<DiscDescription> ReadDisc(const nlohmann::json& value,
                                                      const std::string& pointer, LoadFault& fault,
                                                      const DriveContext& context);

}  // namespace shim
