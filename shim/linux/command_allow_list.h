// SPDX-License-Identifier: GPL-3.0-or-later
// The SCSI commands that the real backend lets through to a device: only those that read, and
// change nothing on the medium or in the drive. The library is there for every program on the
// system, and a device opened by root takes whatever CDB it is given.
#pragma once

#include <cstdint>
#include <span>

namespace shim {

// Whether `cdb` may go to a device of peripheral type `deviceType`. An opcode means different
// commands to different kinds of device (42h reads the sub-channel of a CD but unmaps blocks
// of a disk), so the CD's own commands are let through to CD/DVD devices only. An empty CDB is
// refused.
[[nodiscard]] bool IsReadOnlyCommand(std::uint8_t deviceType, std::span<const std::uint8_t> cdb);

}  // namespace shim
