// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/command_allow_list.h"
#include "wire/srb.h"

namespace {

constexpr std::uint8_t kDisk = 0x00;
constexpr std::uint8_t kTape = 0x01;
constexpr std::uint8_t kCd = aspi::DTYPE_CDROM;

TEST(CommandAllowList, LetsThroughOnlyWhatReadsForThatKindOfDevice) {
    struct Case {
        const char* name;
        std::uint8_t deviceType;
        std::uint8_t opcode;
        bool allowed;
    };
    const Case cases[] = {
        {"INQUIRY to a tape", kTape, 0x12, true},
        {"TEST UNIT READY to a disk", kDisk, 0x00, true},
        {"MODE SENSE(10) to a CD", kCd, 0x5A, true},
        {"READ(10) to a disk", kDisk, 0x28, true},
        {"READ(10) to a tape", kTape, 0x28, false},
        {"READ TOC to a CD", kCd, 0x43, true},
        {"READ CD to a CD", kCd, 0xBE, true},
        {"READ DISC INFORMATION to a CD", kCd, 0x51, true},
        {"READ SUB-CHANNEL to a CD", kCd, 0x42, true},
        {"GET CONFIGURATION to a CD", kCd, 0x46, true},
        {"GET CONFIGURATION to a disk", kDisk, 0x46, false},
        {"51h to a disk is XPWRITE", kDisk, 0x51, false},
        {"42h to a disk is UNMAP", kDisk, 0x42, false},
        {"WRITE(10)", kCd, 0x2A, false},
        {"WRITE SAME(10)", kDisk, 0x41, false},
        {"FORMAT UNIT", kDisk, 0x04, false},
        {"SYNCHRONIZE CACHE", kDisk, 0x35, false},
        {"START STOP UNIT", kCd, 0x1B, false},
        {"PREVENT ALLOW MEDIUM REMOVAL", kCd, 0x1E, false},
        {"MODE SELECT(10)", kCd, 0x55, false},
        {"ATA PASS-THROUGH(16)", kDisk, 0x85, false},
        {"vendor specific", kCd, 0xFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<std::uint8_t, 10> cdb = {c.opcode};
        EXPECT_EQ(shim::IsReadOnlyCommand(c.deviceType, cdb), c.allowed);
    }
    EXPECT_FALSE(shim::IsReadOnlyCommand(kCd, std::vector<std::uint8_t>{})) << "no CDB";
    // Every format of READ TOC reads: the TOC, sessions, the full TOC, PMA, ATIP, CD-TEXT.
    for (std::uint8_t format = 0; format <= 5; ++format) {
        const std::array<std::uint8_t, 10> cdb = {0x43, 0x02, format};
        EXPECT_TRUE(shim::IsReadOnlyCommand(kCd, cdb)) << "READ TOC format " << int{format};
    }
}

}  // namespace
