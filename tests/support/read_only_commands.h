// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that may reach a real device, written out apart from the library's own table so
// that a slip in the table shows against them: the unit test checks the table with them, the
// QEMU probe sends a real device everything else.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace testing_support {

// Read-only to every kind of device.
inline constexpr std::array<std::uint8_t, 5> kReadOnlyToAnyDevice = {
    0x00,  // TEST UNIT READY
    0x03,  // REQUEST SENSE
    0x12,  // INQUIRY
    0x1A,  // MODE SENSE(6)
    0x5A,  // MODE SENSE(10)
};
inline constexpr std::array<std::uint8_t, 3> kReadOnlyToBlockDevices = {
    0x25,  // READ CAPACITY
    0x28,  // READ(10)
    0xA8,  // READ(12)
};
// Disk, write once, CD/DVD, optical memory, simplified direct access.
inline constexpr std::array<std::uint8_t, 5> kBlockDeviceTypes = {0x00, 0x04, 0x05, 0x07, 0x0E};
inline constexpr std::uint8_t kCdDeviceType = 0x05;
// Read-only to CD/DVD devices; 42h and 51h are UNMAP and XPWRITE to a disk.
inline constexpr std::array<std::uint8_t, 9> kReadOnlyToCds = {
    0x42,  // READ SUB-CHANNEL
    0x43,  // READ TOC/PMA/ATIP
    0x46,  // GET CONFIGURATION
    0x4A,  // GET EVENT STATUS NOTIFICATION
    0x51,  // READ DISC INFORMATION
    0x52,  // READ TRACK INFORMATION
    0xB9,  // READ CD MSF
    0xBD,  // MECHANISM STATUS
    0xBE,  // READ CD
};

template <std::size_t N>
constexpr bool Holds(const std::array<std::uint8_t, N>& values, std::uint8_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

constexpr bool MayReachTheDevice(std::uint8_t deviceType, std::uint8_t opcode) {
    return Holds(kReadOnlyToAnyDevice, opcode) ||
           (Holds(kReadOnlyToBlockDevices, opcode) && Holds(kBlockDeviceTypes, deviceType)) ||
           (Holds(kReadOnlyToCds, opcode) && deviceType == kCdDeviceType);
}

}  // namespace testing_support
