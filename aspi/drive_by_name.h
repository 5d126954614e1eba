// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-ROM drive a user names as other programs name drives: by one of its device nodes
// ("/dev/sr0", "/dev/sg3"), a link to one ("/dev/cdrom", "/dev/disk/by-id/..."), or its kernel
// address "host:channel:target:LUN". A path is only looked at, never opened: naming a FIFO, a
// tape or another program's file must not touch it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "aspi/cdrom_addresses.h"

namespace aspi {

struct NamedDrive {
    std::optional<CdRomNames> drive;
    std::string problem;    // why there is none, e.g. "no CD-ROM device found at /dev/sda (...)"
    bool emulated = false;  // none because the layer's drives have neither nodes nor addresses
};

// The drive of `listed` (ListCdRoms) that `name` names: a kernel address is compared as numbers,
// a path by the device its node is (character or block, and its device number) with each
// drive's nodes, through every link on the way.
[[nodiscard]] NamedDrive FindDriveByName(std::span<const CdRomNames> listed, std::string_view name);

}  // namespace aspi
