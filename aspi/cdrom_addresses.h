// SPDX-License-Identifier: GPL-3.0-or-later
// What the layer knows about its CD-ROM devices beyond the scan: for the trace once the scan has
// chosen one, the kernel's own address of the chosen drive and the other drives; for the report,
// every drive's kernel address and device nodes.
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

// What the layer names a CD-ROM device by beyond its ASPI address: the kernel's address and the
// device nodes by which users and other programs know the drive.
struct CdRomNames {
    DeviceLocation location;
    std::optional<std::string> kernelAddress{};  // "2:0:9:0" (host:channel:target:LUN)
    std::string blockNode{};                     // "/dev/sr0"; empty where the layer names none
    std::string genericNode{};                   // "/dev/sg3"
};

// Every CD-ROM device the layer lists, in its order (adapter, then target). One pass, two
// questions a device, none of them a look-up of a group.
[[nodiscard]] std::vector<CdRomNames> ListCdRoms(Layer& layer);

// The names of each of `locations` in `listed`, in their order; a location the list lacks has
// only itself.
[[nodiscard]] std::vector<CdRomNames> NamesOf(std::span<const CdRomNames> listed,
                                              std::span<const DeviceLocation> locations);

}  // namespace aspi
