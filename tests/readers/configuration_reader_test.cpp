// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/configuration_reader.h"
#include "tests/support/hex_fixture.h"

namespace {

using readers::DecodeProfiles;
using readers::ProfileName;
using readers::Profiles;

// The length of 28 counts from byte 4: the header's other 4 bytes, the 4-byte feature header and
// five 4-byte profile entries. The last 4 zero bytes lie past it and must not become a profile.
TEST(DecodeProfiles, GivesTheCurrentProfileAndTheList) {
    // A DVD writer with a CD-R in it, as GET CONFIGURATION with RT 2 and feature 0 answers.
    const auto decoded = DecodeProfiles(testing_support::HexBytes(R"(
        00 00 00 1C  00 00 00 09     # 28 bytes follow; current profile CD-R
        00 00 03 14                  # profile list, persistent and current, 20 bytes
        00 1B 00 00  00 1A 00 00  00 11 00 00  00 09 01 00  00 08 00 00
        00 00 00 00                  # the area's rest
    )"));
    // The failure text is fetched only when the check fails, so std::get cannot throw on a good
    // reply.
    ASSERT_TRUE(std::holds_alternative<Profiles>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    const Profiles& profiles = std::get<Profiles>(decoded);
    EXPECT_EQ(profiles.current, 0x0009);
    // The list keeps the order of the reply, and the current profile stays in it.
    EXPECT_EQ(profiles.all, (std::vector<std::uint16_t>{0x1B, 0x1A, 0x11, 0x09, 0x08}));
}

TEST(DecodeProfiles, RefusesARepliesWithoutAProfileList) {
    // Each reply breaks one rule. In the third, the list claims 8 bytes, but the length of 12
    // leaves room for just one 4-byte entry.
    for (const char* bad : {
             "00 00 00 02  00 00 00 08",                            // no feature after the header
             "00 00 00 0C  00 00 00 08  00 01 03 04  00 08 00 00",  // feature 1 first
             "00 00 00 0C  00 00 00 08  00 00 03 08  00 08 01 00",  // a list longer than sent
             "00 00 00 01",                                         // a cut header
         }) {
        EXPECT_TRUE(std::holds_alternative<readers::ReadFailure>(
            DecodeProfiles(testing_support::HexBytes(bad))))
            << bad;
    }
}

TEST(ProfileName, NamesKnownProfilesAndShowsOthersInHexadecimal) {
    EXPECT_EQ(ProfileName(0x0008), "CD-ROM");
    EXPECT_EQ(ProfileName(0x002B), "DVD+R DL");
    EXPECT_EQ(ProfileName(0x0043), "BD-RE");
    EXPECT_EQ(ProfileName(0x0000), "none");
    // An unlisted number is padded to four hexadecimal digits.
    EXPECT_EQ(ProfileName(0x0123), "profile 0x0123");
}

}  // namespace
