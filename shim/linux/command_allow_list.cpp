// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/command_allow_list.h"

#include <algorithm>
#include <array>

#include "wire/srb.h"

namespace shim {
namespace {

// Read-only to every kind of device (SPC).
constexpr std::array<std::uint8_t, 5> kAnyDevice = {
    0x00,  // TEST UNIT READY
    0x03,  // REQUEST SENSE
    0x12,  // INQUIRY
    0x1A,  // MODE SENSE(6)
    0x5A,  // MODE SENSE(10)
};

// Read-only to devices of blocks: disks, write-once and optical devices, CD/DVD (SBC, MMC).
constexpr std::array<std::uint8_t, 3> kBlockDevice = {
    0x25,  // READ CAPACITY
    0x28,  // READ(10)
    0xA8,  // READ(12)
};
constexpr std::array<std::uint8_t, 5> kBlockDeviceTypes = {
    0x00,  // direct access
    0x04,  // write once
    aspi::DTYPE_CDROM,
    0x07,  // optical memory
    0x0E,  // simplified direct access
};

// Read-only to CD/DVD devices (MMC); several mean writing commands to a disk.
constexpr std::array<std::uint8_t, 9> kCdDevice = {
    0x42,  // READ SUB-CHANNEL (UNMAP to a disk)
    0x43,  // READ TOC/PMA/ATIP
    0x46,  // GET CONFIGURATION
    0x4A,  // GET EVENT STATUS NOTIFICATION
    0x51,  // READ DISC INFORMATION (XPWRITE to a disk)
    0x52,  // READ TRACK INFORMATION
    0xB9,  // READ CD MSF
    0xBD,  // MECHANISM STATUS
    0xBE,  // READ CD
};

template <std::size_t N>
bool Holds(const std::array<std::uint8_t, N>& values, std::uint8_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

bool IsReadOnlyCommand(std::uint8_t deviceType, std::span<const std::uint8_t> cdb) {
    if (cdb.empty()) {
        return false;
    }
    const std::uint8_t opcode = cdb[0];
    return Holds(kAnyDevice, opcode) ||
           (Holds(kBlockDevice, opcode) && Holds(kBlockDeviceTypes, deviceType)) ||
           (Holds(kCdDevice, opcode) && deviceType == aspi::DTYPE_CDROM);
}

}  // namespace shim
