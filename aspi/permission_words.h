// SPDX-License-Identifier: GPL-3.0-or-later
// A command refused for lack of permission, in words a user can act on: which node, and how to
// be let in.
#pragma once

#include <cstdint>
#include <string>

#include "aspi/device_node.h"

namespace aspi {

// "no permission to open /dev/sg1: add your user to group cdrom and log in again" for
// HASTAT_NO_PERMISSION, words naming the node for HASTAT_KERNEL_REFUSED; "" for any other host
// status, whose words do not depend on the node.
[[nodiscard]] std::string PermissionWords(std::uint8_t haStat, const DeviceNode& node);

}  // namespace aspi
