// SPDX-License-Identifier: GPL-3.0-or-later
// What the layer knows about its CD-ROM devices beyond the scan, for the trace once the scan
// has chosen one: the kernel's own address of the chosen drive, and the other drives.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "aspi/debug_trace.h"
#include "aspi/device_location.h"
#include "aspi/device_node.h"
#include "aspi/layer.h"

namespace aspi {

// Asks the layer (SC_GET_CDROM_ADDRESS) for each of its CD-ROM devices and writes at most two
// lines: "Kernel address 2:0:9:0 (host:channel:target:LUN)" for `chosen` when the layer knows
// it, and "Other CD-ROM drives: HA:0 ID:2 (2:0:10:0), HA:1 ID:1 (3:0:0:1)" when there are
// others. A layer that does not know the command gives no line.
void TraceCdRomAddresses(Layer& layer, DeviceLocation chosen, DebugTrace& trace);

// The device node the layer opens for the CD-ROM device at `location` and its owning group, as
// SC_GET_CDROM_ADDRESS answers them; none when the layer does not name the node.
[[nodiscard]] std::optional<DeviceNode> CdRomNode(Layer& layer, DeviceLocation location);

// "2:0:9:0", the kernel's host:channel:target:LUN of each CD-ROM device in `locations`, in their
// order, none where the layer does not know it. One pass over the layer's list for them all, so
// that reporting every drive stays linear in the drives.
[[nodiscard]] std::vector<std::optional<std::string>> KernelAddressesOf(
    Layer& layer, std::span<const DeviceLocation> locations);

}  // namespace aspi
