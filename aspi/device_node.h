// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace aspi {

// The device node through which the layer reaches a drive, and the group that owns it: what a
// user who may not open the node needs to know to be let in.
struct DeviceNode {
    std::string path;   // "/dev/sg1"
    std::string group;  // "cdrom"; "root" for group 0; empty when unknown
};

}  // namespace aspi
