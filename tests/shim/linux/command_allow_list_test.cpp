// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/command_allow_list.h"
#include "tests/support/read_only_commands.h"
#include "wire/srb.h"

namespace {

// Every opcode to every peripheral device type, against the set written out in the tests:
// among them MODE SELECT, the writes, RESERVE TRACK, and the CD's reading opcodes that mean
// UNMAP or XPWRITE to a disk.
TEST(CommandAllowList, LetsThroughExactlyTheReadingCommandsOfEachKindOfDevice) {
    for (int deviceType = 0; deviceType <= 0x1F; ++deviceType) {
        for (int opcode = 0; opcode <= 0xFF; ++opcode) {
            const auto type = static_cast<std::uint8_t>(deviceType);
            const std::array<std::uint8_t, 16> cdb = {static_cast<std::uint8_t>(opcode)};
            EXPECT_EQ(shim::IsReadOnlyCommand(type, cdb),
                      testing_support::MayReachTheDevice(type, cdb[0]))
                << "opcode " << std::hex << std::uppercase << opcode << "h to device type "
                << deviceType << "h";
        }
    }
}

TEST(CommandAllowList, RefusesAnEmptyCdb) {
    EXPECT_FALSE(shim::IsReadOnlyCommand(aspi::DTYPE_CDROM, std::vector<std::uint8_t>{}));
}

// Every format of READ TOC reads: the TOC, sessions, the full TOC, PMA, ATIP, CD-TEXT.
TEST(CommandAllowList, LetsThroughEveryFormatOfReadToc) {
    for (std::uint8_t format = 0; format <= 5; ++format) {
        const std::array<std::uint8_t, 10> cdb = {0x43, 0x02, format};
        EXPECT_TRUE(shim::IsReadOnlyCommand(aspi::DTYPE_CDROM, cdb))
            << "READ TOC format " << int{format};
    }
}

}  // namespace
