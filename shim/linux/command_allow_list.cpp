// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/command_allow_list.h"

#include <algorithm>
#include <array>

#include "wire/opcodes.h"
#include "wire/srb.h"

namespace shim {
namespace {

// Read-only to every kind of device (SPC).
constexpr std::array<std::uint8_t, 5> kAnyDevice = {
    mmc::kOpTestUnitReady, mmc::kOpRequestSense, mmc::kOpInquiry,
    mmc::kOpModeSense6,    mmc::kOpModeSense10,
};

// Read-only to devices of blocks: disks, write-once and optical devices, CD/DVD (SBC, MMC).
constexpr std::array<std::uint8_t, 3> kBlockDevice = {
    mmc::kOpReadCapacity,
    mmc::kOpRead10,
    mmc::kOpRead12,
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
    mmc::kOpReadSubChannel,  // UNMAP to a disk
    mmc::kOpReadToc,
    mmc::kOpGetConfiguration,
    mmc::kOpGetEventStatusNotification,
    mmc::kOpReadDiscInformation,  // XPWRITE to a disk
    mmc::kOpReadTrackInformation,
    mmc::kOpReadCdMsf,
    mmc::kOpMechanismStatus,
    mmc::kOpReadCd,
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
