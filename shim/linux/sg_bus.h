// SPDX-License-Identifier: GPL-3.0-or-later
// The real drives as the layer's backend: adapters and devices from sysfs, commands through
// SG_IO on a thread of the library. Where sysfs and the device nodes are, and the SG_IO call
// itself, are parameters, so that tests run it over a fake tree without a device.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "shim/backend.h"
#include "shim/linux/open_drive_node.h"
#include "shim/linux/sg_io.h"

namespace shim {

struct SgBusSettings {
    // Plain strings: path objects split themselves into parts, code a short run need not run.
    std::string sysfsRoot;  // "/sys"
    std::string devRoot;    // "/dev"
    SgIoFunction io;
    // Where the few lines about nodes and refusals go, asked for only when one is written;
    // empty: nowhere.
    std::function<std::ostream&()> errors;
    NodeCheck acceptNode = IsDriveNode;  // what a node must be before it is opened
};

[[nodiscard]] std::unique_ptr<Backend> MakeSgBus(SgBusSettings settings);

// The drives of this machine: /sys, /dev and the kernel's SG_IO.
[[nodiscard]] std::unique_ptr<Backend> MakeSgBackend();

}  // namespace shim
