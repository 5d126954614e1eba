// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/command_allow_list.h"
#include "wire/srb.h"

namespace {

constexpr std::uint8_t kCd = aspi::DTYPE_CDROM;

// The commands that read and change nothing, written out here rather than taken from the
// library's table, so that a one-opcode slip in the table shows.
const std::set<std::uint8_t> kReadOnlyToAnyDevice = {
    0x00,  // TEST UNIT READY
    0x03,  // REQUEST SENSE
    0x12,  // INQUIRY
    0x1A,  // MODE SENSE(6)
    0x5A,  // MODE SENSE(10)
};
const std::set<std::uint8_t> kReadOnlyToBlockDevices = {
    0x25,  // READ CAPACITY
    0x28,  // READ(10)
    0xA8,  // READ(12)
};
// Disk, write once, CD/DVD, optical memory, simplified direct access.
const std::set<std::uint8_t> kBlockDeviceTypes = {0x00, 0x04, kCd, 0x07, 0x0E};
const std::set<std::uint8_t> kReadOnlyToCds = {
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

bool Expected(std::uint8_t deviceType, std::uint8_t opcode) {
    return kReadOnlyToAnyDevice.contains(opcode) ||
           (kReadOnlyToBlockDevices.contains(opcode) && kBlockDeviceTypes.contains(deviceType)) ||
           (kReadOnlyToCds.contains(opcode) && deviceType == kCd);
}

// Every opcode to every peripheral device type: among them MODE SELECT, the writes, RESERVE
// TRACK, and the CD's reading opcodes that mean UNMAP or XPWRITE to a disk.
TEST(CommandAllowList, LetsThroughExactlyTheReadingCommandsOfEachKindOfDevice) {
    for (int deviceType = 0; deviceType <= 0x1F; ++deviceType) {
        for (int opcode = 0; opcode <= 0xFF; ++opcode) {
            const std::array<std::uint8_t, 16> cdb = {static_cast<std::uint8_t>(opcode)};
            const bool expected = Expected(static_cast<std::uint8_t>(deviceType), cdb[0]);
            EXPECT_EQ(shim::IsReadOnlyCommand(static_cast<std::uint8_t>(deviceType), cdb), expected)
                << "opcode " << std::hex << std::uppercase << opcode << "h to device type "
                << deviceType << "h";
        }
    }
}

TEST(CommandAllowList, RefusesAnEmptyCdb) {
    EXPECT_FALSE(shim::IsReadOnlyCommand(kCd, std::vector<std::uint8_t>{}));
}

}  // namespace
