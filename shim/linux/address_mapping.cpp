// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/address_mapping.h"

#include <algorithm>
#include <array>
#include <optional>

namespace shim {
namespace {

constexpr const char* kExtraAdapterName = "overflow";

// `target` is the ASPI side of the mapping; the kernel address keeps the device's own target and
// LUN, whatever target it is presented at.
MappedDevice Mapped(std::uint8_t target, const ScannedAdapter& adapter,
                    const ScannedDevice& device) {
    return MappedDevice{
        target, KernelAddress{adapter.host, adapter.channel, device.target, device.lun}, device};
}

// Also what makes the casts to std::uint8_t and the index into `taken` valid in MapToAspi.
bool KeepsItsTarget(const ScannedDevice& device) {
    return device.lun == 0 && device.target < kAspiTargetsPerAdapter;
}

std::optional<std::uint8_t> LowestFree(const std::array<bool, kAspiTargetsPerAdapter>& taken) {
    const auto free = std::find(taken.begin(), taken.end(), false);
    if (free == taken.end()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(free - taken.begin());
}

// The second pass appends devices that may fill gaps below the targets already kept, so the list
// is not in order until it is sorted.
void SortByTarget(MappedAdapter& adapter) {
    std::sort(adapter.devices.begin(), adapter.devices.end(),
              [](const MappedDevice& a, const MappedDevice& b) { return a.target < b.target; });
}

}  // namespace

// For example, kernel devices (0, 0), (0, 1) and (9, 0) of one adapter get targets 0, 1 and 2: the
// first keeps its own, the others fill the lowest gaps.
std::vector<MappedAdapter> MapToAspi(const std::vector<ScannedAdapter>& scanned) {
    std::vector<MappedAdapter> result;
    std::vector<MappedDevice> homeless;
    for (const ScannedAdapter& adapter : scanned) {
        MappedAdapter mapped;
        mapped.identifier = adapter.procName;
        std::array<bool, kAspiTargetsPerAdapter> taken{};
        // All the kept targets are marked before any gap is filled. In a single pass (0, 1) could
        // take target 1 before (1, 0) came to claim it.
        for (const ScannedDevice& device : adapter.devices) {
            if (KeepsItsTarget(device)) {
                taken[device.target] = true;
                mapped.devices.push_back(
                    Mapped(static_cast<std::uint8_t>(device.target), adapter, device));
            }
        }
        // The scan gives the devices in (target, LUN) order, which is the kernel's.
        for (const ScannedDevice& device : adapter.devices) {
            if (KeepsItsTarget(device)) {
                continue;
            }
            if (const std::optional<std::uint8_t> target = LowestFree(taken)) {
                taken[*target] = true;
                mapped.devices.push_back(Mapped(*target, adapter, device));
            } else {
                // Target 0 is a placeholder until the last loop numbers it. The mapping is made
                // here because the kernel address needs this adapter's host and channel.
                homeless.push_back(Mapped(0, adapter, device));
            }
        }
        SortByTarget(mapped);
        // Added even when it has no devices, so that the real adapters keep the index they have in
        // `scanned`.
        result.push_back(std::move(mapped));
    }
    for (std::size_t i = 0; i < homeless.size(); ++i) {
        // Ten homeless devices make two extra adapters, the first with targets 0 to 7 and the
        // second with 0 and 1. As this holds at i = 0 too, a device never lands on a real adapter;
        // with none homeless, no adapter is added.
        if (i % kAspiTargetsPerAdapter == 0) {
            result.push_back(MappedAdapter{kExtraAdapterName, {}});
        }
        homeless[i].target = static_cast<std::uint8_t>(i % kAspiTargetsPerAdapter);
        result.back().devices.push_back(std::move(homeless[i]));
    }
    return result;
}

}  // namespace shim
