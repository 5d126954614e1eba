// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/permission_words.h"

#include "wire/srb.h"

namespace aspi {

std::string PermissionWords(std::uint8_t haStat, const DeviceNode& node) {
    if (haStat == HASTAT_KERNEL_REFUSED) {
        // The node opened; the kernel lets only root send this command on a read-only open.
        return "permission refused by the kernel for " + node.path +
               ": only root may send this command";
    }
    if (haStat != HASTAT_NO_PERMISSION) {
        return "";
    }
    const std::string prefix = "no permission to open " + node.path;
    if (node.group.empty() || node.group == "root") {
        return prefix +
               ": only root may open it; give the drive's nodes to a group of yours (a udev "
               "rule) or run as root";
    }
    return prefix + ": add your user to group " + node.group + " and log in again";
}

}  // namespace aspi
