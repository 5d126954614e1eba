// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a drive's device node only once it is seen to be one: a character device of the sg
// driver, or a block device of the CD-ROM or disk drivers. Anything else at that path (a file,
// a FIFO, a link, another driver's device) is never opened, so that opening it cannot hang,
// rewind a tape or read a file in the drive's place.
#pragma once

#include <sys/types.h>

#include <string>

namespace shim {

enum class NodeKind {
    kGeneric,  // sg: any command
    kBlock,    // sr or sd: the way in when the sg driver is not loaded
};

// Whether a node of `mode` and device number `rdev` is what a `kind` node must be.
[[nodiscard]] bool IsDriveNode(mode_t mode, dev_t rdev, NodeKind kind);

// A descriptor (read-only, non-blocking, close-on-exec), or the errno value of what failed;
// `wrongKind` says why a node that is there is no drive's (error is then ENODEV).
struct OpenedNode {
    int fd = -1;
    int error = 0;
    std::string wrongKind;
};

using NodeCheck = bool (*)(mode_t mode, dev_t rdev, NodeKind kind);

[[nodiscard]] OpenedNode OpenDriveNode(const std::string& node, NodeKind kind,
                                       NodeCheck accept = IsDriveNode);

}  // namespace shim
