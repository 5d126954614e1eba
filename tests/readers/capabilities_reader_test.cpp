// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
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
    EXPECT_EQ(caps.writes, Names{});
    EXPECT_EQ(caps.maxReadSpeedKBps, std::nullopt);
    EXPECT_EQ(caps.bufferKiB, std::nullopt);
}

// Pages shorter than today's, from older drives: each field the page holds, null for the rest.
TEST(DecodeCapabilities, AShortPageGivesTheFieldsItHolds) {
    struct Case {
        const char* name = nullptr;
        const char* hex = nullptr;
        std::optional<Names> reads;
        std::optional<Names> writes;
        std::optional<std::uint16_t> maxReadSpeedKBps;
        std::optional<std::uint16_t> bufferKiB;
    };
    const Case cases[] = {
        {"page length 2: the write bits", "00 0A 00 00 00 00 00 00  2A 02 03 01", std::nullopt,
         Names{"CD-R"}, std::nullopt, std::nullopt},
        {"page length 4: the read bits too", "00 0C 00 00 00 00 00 00  2A 04 03 01 10 21",
         Names{"CD-R", "CD-RW", "CD-DA", "ISRC", "mode 2 form 1"}, Names{"CD-R"}, std::nullopt,
         std::nullopt},
        {"an older drive's page of 20 bytes", R"(
            00 1C 00 00 00 00 00 00  2A 14  00 00 71 23 29 00  0B 06 01 00 01 00 0B 06
            00 00 00 00 00 00)",
         Names{"CD-DA", "ISRC", "mode 2 form 1", "mode 2 form 2", "multi-session"}, Names{}, 2822,
         256},
        // Real drives set the PS bit (saveable) in the page code; CD-RW is the second bit alone.
        {"page length 8 with the PS bit: the speed too",
         "00 10 00 00 00 00 00 00  AA 08 02 00 00 00 00 00 1B 90", Names{"CD-RW"}, Names{}, 7056,
         std::nullopt},
        // CD-R is the first bit alone.
        {"page length 12: the buffer too",
         "00 14 00 00 00 00 00 00  2A 0C 01 00 00 00 00 00 0B 06 01 00 00 80", Names{"CD-R"},
         Names{}, 2822, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = DecodeCapabilities(testing_support::HexBytes(c.hex));
        ASSERT_TRUE(std::holds_alternative<Capabilities>(decoded))
            << std::get<readers::ReadFailure>(decoded).text;
        const Capabilities& caps = std::get<Capabilities>(decoded);
        EXPECT_EQ(caps.reads, c.reads);
        EXPECT_EQ(caps.writes, c.writes);
        EXPECT_EQ(caps.maxReadSpeedKBps, c.maxReadSpeedKBps);
        EXPECT_EQ(caps.bufferKiB, c.bufferKiB);
    }
}

TEST(DecodeCapabilities, RefusesAnotherPageOrOneWithoutItsBits) {
    struct Case {
        const char* hex;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"00 08 00 00 00 00 00 00  01 0A", "invalid reply (mode page 01h, not 2Ah)"},
        {"00 0A 00 00 00 00 00 00  2A 01 03 07", "invalid reply (page length 1)"},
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
