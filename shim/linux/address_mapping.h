// SPDX-License-Identifier: GPL-3.0-or-later
// Where the layer presents each kernel device: an ASPI adapter and a target 0 to 7 at LUN 0,
// the only places the program's scan looks at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shim/backend.h"
#include "shim/linux/sysfs_scan.h"

namespace shim {

inline constexpr std::uint8_t kAspiTargetsPerAdapter = 8;

struct MappedDevice {
    std::uint8_t target = 0;  // the ASPI target, 0 to 7; the ASPI LUN is 0
    KernelAddress kernel;
    ScannedDevice device;
};

struct MappedAdapter {
    std::string identifier;             // the host driver's name; "overflow" for an extra one
    std::vector<MappedDevice> devices;  // in ASPI target order
};

// One adapter per scanned (host, channel), in the same order. A device at LUN 0 with a target
// 0 to 7 keeps its target; every other one takes the lowest target its adapter leaves free, in
// kernel (target, LUN) order; those that still find none go, in the same order, to extra
// adapters of eight targets after the real ones. The same devices always map the same way.
[[nodiscard]] std::vector<MappedAdapter> MapToAspi(const std::vector<ScannedAdapter>& scanned);

}  // namespace shim
