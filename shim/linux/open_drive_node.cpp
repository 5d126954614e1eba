// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/open_drive_node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_kind.h"

namespace shim {
namespace {

// The kernel's fixed majors (Documentation/admin-guide/devices.txt).
constexpr unsigned kScsiGenericMajor = 21;
constexpr unsigned kScsiCdRomMajor = 11;
constexpr unsigned kScsiDiskMajor0 = 8;

bool IsScsiDiskMajor(unsigned major) {
    return major == kScsiDiskMajor0 || (major >= 65 && major <= 71) ||
           (major >= 128 && major <= 135);
}

// A device of the right type but no drive's driver is named as another driver's.
std::string WhatItIs(mode_t mode) {
    const std::string kind(platform::FileKind(mode));
    return S_ISCHR(mode) || S_ISBLK(mode) ? kind + " of another driver" : kind;
}

std::string WrongKind(mode_t mode, NodeKind kind) {
    return WhatItIs(mode) + (kind == NodeKind::kGeneric
                                 ? ", not the sg driver's character device"
                                 : ", not a SCSI CD-ROM or disk block device");
}

bool SameNode(const struct stat& x, const struct stat& y) {
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino && x.st_rdev == y.st_rdev &&
           (x.st_mode & S_IFMT) == (y.st_mode & S_IFMT);
}

}  // namespace

bool IsDriveNode(mode_t mode, dev_t rdev, NodeKind kind) {
    const unsigned major = ::major(rdev);
    if (kind == NodeKind::kGeneric) {
        return S_ISCHR(mode) && major == kScsiGenericMajor;
    }
    return S_ISBLK(mode) && (major == kScsiCdRomMajor || IsScsiDiskMajor(major));
}

OpenedNode OpenDriveNode(const std::string& node, NodeKind kind, NodeCheck accept) {
    // Looked at without following a link and without opening it; then opened, again without
    // following a link, and the descriptor checked to be that same node, so that a node swapped
    // in between is closed unused.
    struct stat seen {};
    if (lstat(node.c_str(), &seen) != 0) {
        return {-1, errno, {}};
    }
    if (!accept(seen.st_mode, seen.st_rdev, kind)) {
        return {-1, ENODEV, WrongKind(seen.st_mode, kind)};
    }
    int fd = -1;
    do {
        fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) {
            return {-1, ENODEV, WrongKind(S_IFLNK, kind)};
        }
        return {-1, error, {}};
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !SameNode(seen, opened)) {
        close(fd);
        return {-1, ENODEV, "replaced while it was opened"};
    }
    return {fd, 0, {}};
}

}  // namespace shim
