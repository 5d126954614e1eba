// SPDX-License-Identifier: GPL-3.0-or-later
// What a bus file describes, checked and ready to serve.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shim/emulated/drive/drive_description.h"

namespace shim {

// How notices name a device: "adapter 0 target 3 LUN 0".
[[nodiscard]] inline std::string DeviceName(std::size_t adapter, std::uint8_t target,
                                            std::uint8_t lun) {
    return "adapter " + std::to_string(adapter) + " target " + std::to_string(target) + " LUN " +
           std::to_string(lun);
}

struct DeviceDescription {
    std::uint8_t target = 0;
    std::uint8_t lun = 0;
    DriveDescription drive;  // every device answers at least INQUIRY; its deviceType is the type
};

struct AdapterDescription {
    bool inquiry = true;  // false: the adapter fails its inquiry
    std::uint8_t scsiId = 7;
    std::string managerId = "EMULATED ASPI";
    std::string identifier = "EMULATED BUS";
    std::vector<DeviceDescription> devices;
};

struct BusDescription {
    bool present = true;
    std::uint32_t supportWord = 0;  // what GetASPI32SupportInfoEx answers
    std::uint8_t adapterCount = 0;  // HA_Count of every adapter inquiry
    std::vector<AdapterDescription> adapters;
};

}  // namespace shim
