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

// The length of 28 covers the last four header bytes, the four-byte feature header and five
// profiles of four bytes each. The final four zero bytes lie past it, so they must not turn up in
// the list as a sixth profile of number 0.
TEST(DecodeProfiles, GivesTheCurrentProfileAndTheList) {
    // A DVD writer with a CD-R in it, as GET CONFIGURATION with RT 2 and feature 0 answers.
    const auto decoded = DecodeProfiles(testing_support::HexBytes(R"(
        00 00 00 1C  00 00 00 09     # 28 bytes follow; current profile CD-R
        00 00 03 14                  # profile list, persistent and current, 20 bytes
        00 1B 00 00  00 1A 00 00  00 11 00 00  00 09 01 00  00 08 00 00
        00 00 00 00                  # the area's rest
    )"));
    // The message is evaluated only when the assertion fails, so taking the failure out of the
    // variant there cannot throw on a good reply.
    ASSERT_TRUE(std::holds_alternative<Profiles>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    const Profiles& profiles = std::get<Profiles>(decoded);
    EXPECT_EQ(profiles.current, 0x0009);
    // The profiles keep the order in which the drive sent them.
    EXPECT_EQ(profiles.all, (std::vector<std::uint16_t>{0x1B, 0x1A, 0x11, 0x09, 0x08}));
}

// Each reply breaks one step of the way to the list. In the third, the feature announces 8 bytes
// of profiles but only one entry of 4 follows.
TEST(DecodeProfiles, RefusesARepliesWithoutAProfileList) {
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

// Every profile by the number the drive gives, so that no two names trade places.
TEST(ProfileName, NamesKnownProfilesAndShowsOthersInHexadecimal) {
    // The last two rows are numbers without a name, shown as four upper-case digits with leading
    // zeros. 0x000B lies between the named 0x000A and 0x0010, so a lookup by range instead of by
    // exact number would fail here.
    const struct {
        std::uint16_t profile;
        const char* name;
    } cases[] = {
        {0x0000, "none"},
        {0x0001, "non-removable disk"},
        {0x0002, "removable disk"},
        {0x0003, "MO erasable"},
        {0x0004, "optical write once"},
        {0x0005, "AS-MO"},
        {0x0008, "CD-ROM"},
        {0x0009, "CD-R"},
        {0x000A, "CD-RW"},
        {0x0010, "DVD-ROM"},
        {0x0011, "DVD-R"},
        {0x0012, "DVD-RAM"},
        {0x0013, "DVD-RW restricted overwrite"},
        {0x0014, "DVD-RW"},
        {0x0015, "DVD-R DL"},
        {0x0016, "DVD-R DL layer jump"},
        {0x001A, "DVD+RW"},
        {0x001B, "DVD+R"},
        {0x002A, "DVD+RW DL"},
        {0x002B, "DVD+R DL"},
        {0x0040, "BD-ROM"},
        {0x0041, "BD-R"},
        {0x0042, "BD-R random"},
        {0x0043, "BD-RE"},
        {0x0050, "HD DVD-ROM"},
        {0x0051, "HD DVD-R"},
        {0x0052, "HD DVD-RAM"},
        {0xFFFF, "non-conforming"},
        {0x0123, "profile 0x0123"},
        {0x000B, "profile 0x000B"},
    };
    for (const auto& c : cases) {
        // The number is printed in decimal on a mismatch: 0x001B shows as 27.
        EXPECT_EQ(ProfileName(c.profile), c.name) << c.profile;
    }
}

}  // namespace
