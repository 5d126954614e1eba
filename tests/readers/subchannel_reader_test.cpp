// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/subchannel_reader.h"
#include "tests/support/hex_fixture.h"

namespace {

using readers::DecodeIsrc;
using readers::DecodeMcn;
using Code = std::optional<std::string>;

// Checks the decoding of the two READ SUB-CHANNEL replies that carry a disc's catalog number and a
// track's ISRC. Both tests list hex replies in this shared type and pass the decoded result to
// Check. A reply can end in three ways: a code, a well-formed answer that the drive found none,
// written Code(), or a problem text for a malformed reply. Keeping the last two apart is the point
// of many rows.
struct Case {
    const char* name;
    std::string hex;
    std::variant<Code, std::string> expected;  // the code, or the problem
};

// Compares which alternative is held before looking at the value, so both variants must list the
// code first and the failure second. A failed ASSERT returns from this helper alone, and the
// caller's loop goes on with the next row.
void Check(const Case& c, const readers::ReadResult<Code>& decoded) {
    ASSERT_EQ(decoded.index(), c.expected.index()) << c.name;
    if (const auto* problem = std::get_if<std::string>(&c.expected)) {
        EXPECT_EQ(std::get<readers::ReadFailure>(decoded).text, *problem) << c.name;
    } else {
        // Compares the optionals themselves, so an absent code matches an absent code and differs
        // from an empty string.
        EXPECT_EQ(std::get<Code>(decoded), std::get<Code>(c.expected)) << c.name;
    }
}

// Format 02h: header, format, 3 reserved, MCVal, 13 digits, zero, AFRAME.
TEST(DecodeMcn, ReadsTheCatalogNumberWhenTheDriveFoundOne) {
    // The data length 14h = 20 plus the four header bytes makes the required 24; with 10h it makes
    // 20, and the reply is refused although all 24 bytes are there. Bit 7 of byte 8 says whether a
    // number was found. Thirteen zeros count as no number even with that bit set.
    const std::vector<Case> cases = {
        {"a catalog number",
         "00 15 00 14  02 00 00 00 80 30 37 34 36 34 33 30 34 37 33 32 37 38 00 00",
         Code("0746430473278")},
        {"the valid bit clear",
         "00 15 00 14  02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", Code()},
        {"thirteen zeros",
         "00 15 00 14  02 00 00 00 80 30 30 30 30 30 30 30 30 30 30 30 30 30 00 00", Code()},
        {"a letter in it",
         "00 15 00 14  02 00 00 00 80 30 37 34 36 34 33 30 34 37 33 32 37 41 00 00",
         std::string("invalid reply (a catalog number that is not 13 digits)")},
        {"another format",
         "00 15 00 14  01 00 00 00 80 30 37 34 36 34 33 30 34 37 33 32 37 38 00 00",
         std::string("invalid reply (format 1)")},
        {"a short data length",
         "00 15 00 10  02 00 00 00 80 30 37 34 36 34 33 30 34 37 33 32 37 38 00 00",
         std::string("invalid reply (shorter than 24 bytes)")},
        {"a cut reply", "00 15 00 14  02 00 00 00 80 30",
         std::string("invalid reply (cut short: 10 of 24 bytes)")},
        {"a header cut short", "00 15 00", std::string("invalid reply (shorter than 24 bytes)")},
    };
    for (const Case& c : cases) {
        Check(c, DecodeMcn(testing_support::HexBytes(c.hex)));
    }
}

// Format 03h: header, format, ADR/control, track, reserved, TCVal, 12 characters, zero, AFRAME,
// reserved.
TEST(DecodeIsrc, ReadsTheTracksIsrcWhenTheDriveFoundOne) {
    // Byte 6 names the track. The rows ask for track 2: a reply naming 2 or 0 is taken, one naming
    // 5 is refused. The characters are ASCII, so 75h is a lower-case u and is refused where 55h,
    // its capital, is taken.
    const std::vector<Case> cases = {
        {"an ISRC", "00 15 00 14  03 10 02 00 80 55 53 52 43 31 37 36 30 37 38 33 39 00 00 00",
         Code("USRC17607839")},
        {"a drive that leaves the track 0",
         "00 15 00 14  03 10 00 00 80 55 53 52 43 31 37 36 30 37 38 33 39 00 00 00",
         Code("USRC17607839")},
        {"the valid bit clear",
         "00 15 00 14  03 10 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", Code()},
        {"the letters A and Z",
         "00 15 00 14  03 10 02 00 80 5A 5A 41 5A 31 37 36 30 37 38 33 39 00 00 00",
         Code("ZZAZ17607839")},
        {"another track's",
         "00 15 00 14  03 10 05 00 80 55 53 52 43 31 37 36 30 37 38 33 39 00 00 00",
         std::string("invalid reply (the ISRC of track 5)")},
        {"a lower-case letter",
         "00 15 00 14  03 10 02 00 80 75 53 52 43 31 37 36 30 37 38 33 39 00 00 00",
         std::string("invalid reply (an ISRC that is not 12 letters and digits)")},
        {"a NUL in it", "00 15 00 14  03 10 02 00 80 55 53 52 43 31 37 36 30 37 38 33 00 00 00 00",
         std::string("invalid reply (an ISRC that is not 12 letters and digits)")},
    };
    for (const Case& c : cases) {
        // The second argument is the track asked for, which the decoder compares with the one in
        // the reply.
        Check(c, DecodeIsrc(testing_support::HexBytes(c.hex), 2));
    }
}

}  // namespace
