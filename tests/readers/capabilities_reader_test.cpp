// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/capabilities_reader.h"
#include "tests/support/hex_fixture.h"

namespace {

using readers::Capabilities;
using readers::DecodeCapabilities;
using Names = std::vector<std::string>;

// A CD writer's page 2Ah after the MODE SENSE(10) header, as it answers with DBD set.
constexpr const char* kWriterPage = R"(
    00 26 00 00 00 00 00 00      # 38 bytes follow, no block descriptors
    2A 1C                        # page 2Ah, 28 bytes
    03 07                        # reads CD-R, CD-RW; writes CD-R, CD-RW, test write
    71 27                        # audio play, mode 2 forms 1 and 2, multi-session; CD-DA,
                                 # accurate, R-W, ISRC
    29 00                        # tray, eject, lock
    1B 90 01 00 08 00 05 83      # 7056 kB/s, 256 volume levels, 2048 KiB, current 1411 kB/s
    00 00 1B 90 05 83 00 00      # write speeds
    00 00 00 00 00 00 00 00
)";

TEST(DecodeCapabilities, NamesWhatTheDriveReadsAndWritesItsSpeedAndBuffer) {
    const auto decoded = DecodeCapabilities(testing_support::HexBytes(kWriterPage));
    ASSERT_TRUE(std::holds_alternative<Capabilities>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    const Capabilities& caps = std::get<Capabilities>(decoded);
    EXPECT_EQ(caps.reads, (Names{"CD-R", "CD-RW", "CD-DA", "R-W sub-channel", "ISRC",
                                 "mode 2 form 1", "mode 2 form 2", "multi-session"}));
    EXPECT_EQ(caps.writes, (Names{"CD-R", "CD-RW", "test write"}));
    EXPECT_EQ(caps.maxReadSpeedKBps, 7056);
    EXPECT_EQ(caps.bufferKiB, 2048);
}

TEST(DecodeCapabilities, FieldsBeyondAShortPageAreAbsent) {
    // A page of 6 bytes after its length ends before the speed: only the bits are there. Block
    // descriptors before it, from a drive that ignores DBD, are skipped; the speed's bytes in
    // the area past the page are not the drive's.
    const auto decoded = DecodeCapabilities(testing_support::HexBytes(R"(
        00 16 00 00 00 00 00 08    # 22 bytes follow, 8 of block descriptors
        00 00 00 00 00 00 08 00
        2A 06  08 00 00 01 00 00  1B 90 00 00 08 00
    )"));
    ASSERT_TRUE(std::holds_alternative<Capabilities>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    const Capabilities& caps = std::get<Capabilities>(decoded);
    EXPECT_EQ(caps.reads, (Names{"DVD-ROM", "CD-DA"}));
    EXPECT_TRUE(caps.writes.empty());
    EXPECT_EQ(caps.maxReadSpeedKBps, std::nullopt);
    EXPECT_EQ(caps.bufferKiB, std::nullopt);
}

TEST(DecodeCapabilities, RefusesAnotherPageOrOneWithoutItsBits) {
    struct Case {
        const char* hex;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"00 08 00 00 00 00 00 00  01 0A", "invalid reply (mode page 01h, not 2Ah)"},
        {"00 0A 00 00 00 00 00 00  2A 02 00 00", "invalid reply (page length 2)"},
        {"00 06 00 00 00 00 00 00", "invalid reply (no mode page)"},
        {"00 06 00 00", "invalid reply (no mode header)"},
        // The mode data length says the page is not there, whatever the area holds.
        {"00 06 00 00 00 00 00 00  2A 1C 03 07 71 27 29 00", "invalid reply (no mode page)"},
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeCapabilities(testing_support::HexBytes(c.hex));
        ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(decoded)) << c.hex;
        EXPECT_EQ(std::get<readers::ReadFailure>(decoded).text, c.problem) << c.hex;
    }
}

}  // namespace
