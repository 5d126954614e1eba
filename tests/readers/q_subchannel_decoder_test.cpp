// SPDX-License-Identifier: GPL-3.0-or-later
// The formatted Q of one sector: control and ADR, track, index, the two times in BCD, the
// inverted CRC-16 (the CRCs here were worked out apart from the code) and four padding bytes.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readers/q_subchannel_decoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs sixteen-byte Q blocks through DecodeFormattedQ and compares the decoded position with the
// values held here, or expects no result. The accepted rows show how BCD times turn into frame
// counts, and the refused ones each break one rule: the CRC, the ADR, the BCD digits, the frame
// range, the track number or the length. Several refused rows are derived from one good block, so
// that a single change is what makes the difference.
struct Expected {
    int track, index;
    // The upper four bits of byte 0; the lower four are the ADR. Byte 41h gives control 4 and ADR
    // 1.
    std::uint8_t control;
    // Both are plain frame counts at 75 a second, with no lead-in offset taken off: an absolute
    // time of 00:02:00 is 150.
    std::uint32_t relative, absolute;
};

TEST(QSubChannelDecoder, PositionsAndWhatIsSkipped) {
    struct Case {
        const char* name;
        Bytes q;
        std::optional<Expected> expected;
    };
    const Bytes pregap = {0x01, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x02,
                          0x58, 0x00, 0x34, 0xEB, 0x00, 0x00, 0x00, 0x00};
    Bytes flipped = pregap;
    // Turns the absolute frame from 00 to 01, which is still valid BCD, so the mismatch with the
    // CRC is what must refuse the block.
    flipped[9] ^= 0x01;
    Bytes notInverted = pregap;
    // Inverting both CRC bytes again gives the CRC as computed, CBh 14h in place of 34h EBh.
    notInverted[10] ^= 0xFF;
    notInverted[11] ^= 0xFF;
    // The largest time, 99:59:74, is 99 * 4500 + 59 * 75 + 74 = 449999 frames. Frame 75 is
    // well-formed BCD yet out of range, as a second has frames 0 to 74; track byte 0Ah fails
    // earlier, since its low digit is no decimal digit.
    const Case cases[] = {
        {"a pregap counting down", pregap, Expected{2, 0, 0x0, 150, 2 * 4500 + 58 * 75}},
        {"a data track",
         {0x41, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x3A, 0x97, 0, 0, 0, 0},
         Expected{3, 1, 0x4, 0, 6 * 4500}},
        {"copy permitted on audio",
         {0x21, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x63, 0x25, 0, 0, 0, 0},
         Expected{1, 1, 0x2, 0, 150}},
        {"the largest BCD of each field",
         {0x01, 0x99, 0x99, 0x99, 0x59, 0x74, 0x00, 0x99, 0x59, 0x74, 0x50, 0x32, 0, 0, 0, 0},
         Expected{99, 99, 0x0, 99 * 4500 + 59 * 75 + 74, 99 * 4500 + 59 * 75 + 74}},
        {"a bit flipped", flipped, std::nullopt},
        {"a CRC not inverted", notInverted, std::nullopt},
        {"a CRC left zero by the drive",
         {0x01, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x02, 0x58, 0x00, 0, 0, 0, 0, 0, 0},
         std::nullopt},
        {"the catalogue number (ADR 2)",
         {0x02, 0x07, 0x24, 0x38, 0x42, 0x60, 0x02, 0x60, 0x00, 0x10, 0xB2, 0x45, 0, 0, 0, 0},
         std::nullopt},
        {"a track that is no BCD",
         {0x01, 0x0A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x5E, 0x93, 0, 0, 0, 0},
         std::nullopt},
        {"frame 75",
         {0x01, 0x01, 0x01, 0x00, 0x00, 0x75, 0x00, 0x00, 0x02, 0x00, 0x64, 0xF9, 0, 0, 0, 0},
         std::nullopt},
        {"track 0, the lead-in's",
         {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0xB1, 0x0B, 0, 0, 0, 0},
         std::nullopt},
        {"the lead-out",
         {0x01, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x3D, 0x12, 0, 0, 0, 0},
         std::nullopt},
        {"one byte short", Bytes(pregap.begin(), pregap.end() - 1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = readers::DecodeFormattedQ(c.q);
        // Must stop the test on a mismatch: the block below dereferences c.expected after testing
        // decoded alone.
        ASSERT_EQ(decoded.has_value(), c.expected.has_value());
        if (decoded) {
            EXPECT_EQ(decoded->track, c.expected->track);
            EXPECT_EQ(decoded->index, c.expected->index);
            EXPECT_EQ(decoded->control, c.expected->control);
            EXPECT_EQ(decoded->relative, c.expected->relative);
            EXPECT_EQ(decoded->absolute, c.expected->absolute);
        }
    }
}

}  // namespace
