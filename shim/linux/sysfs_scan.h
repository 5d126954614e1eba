// SPDX-License-Identifier: GPL-3.0-or-later
// The SCSI devices that the kernel shows in sysfs, grouped by (host, channel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shim {

// A device at the kernel's own address; the adapter holds its host and channel.
struct ScannedDevice {
    std::uint32_t target = 0;
    std::uint32_t lun = 0;
    std::uint8_t deviceType = 0;
    std::string genericNode;  // "sg3", empty when the sg driver has no node for the device
    std::string blockNode;    // "sr0", empty when no block driver has claimed the device
};

struct ScannedAdapter {
    unsigned host = 0;
    unsigned channel = 0;
    std::string procName;                // the host driver's name, empty when sysfs does not say
    std::vector<ScannedDevice> devices;  // in (target, LUN) order
};

// One entry per (host, channel) pair that has at least one usable device, in (host, channel)
// order. `sysfsRoot` is "/sys" outside tests.
[[nodiscard]] std::vector<ScannedAdapter> ScanScsiDevices(const std::string& sysfsRoot);

}  // namespace shim
