// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/session_reader.h"
#include "tests/support/hex_fixture.h"

namespace {

using readers::DecodeFullToc;
using readers::DecodeSessionInfo;
using readers::FullToc;
using readers::SessionInfo;

// An Enhanced CD as a drive gives READ TOC format 2: two audio tracks in session 1, a data
// track in session 2, each session's A0/A1/A2 entries, and the mode-5 B0 and C0 entries.
constexpr const char* kEnhancedCd = R"(
    00 9C 01 02                          # 156 bytes follow: sessions 1 to 2
    01 10 00 A0 00 00 00 00 01 00 00     # session 1: first track 1
    01 10 00 A1 00 00 00 00 02 00 00     #            last track 2
    01 10 00 A2 00 00 00 00 0A 00 00     #            lead-out 10:00:00
    01 10 00 01 00 00 00 00 00 02 00     # track 1 at 0:02:00
    01 10 00 02 00 00 00 00 05 00 00     # track 2 at 5:00:00
    01 50 00 B0 0C 20 00 02 4F 3B 47     # next program area 12:32:00
    01 50 00 C0 A0 00 10 00 61 25 06     # first lead-in
    02 14 00 A0 00 00 00 00 03 20 00     # session 2: first track 3, CD-ROM XA
    02 14 00 A1 00 00 00 00 03 00 00     #            last track 3
    02 14 00 A2 00 00 00 00 14 00 00     #            lead-out 20:00:00
    02 14 00 03 00 00 00 00 0C 22 00     # track 3 at 12:34:00
    02 50 00 B0 16 1E 00 01 4F 3B 47
    02 10 00 00 00 00 00 00 00 00 00     # a stray zero point, not a track
    00 00 00 00 00 00 00 00 00 00 00     # padding
)";

// Decodes the whole sample disc and checks that the entries are sorted by their point. Points 1 to
// 3 become tracks with their session, A2 gives a session's lead-out, and the A0, A1, B0 and C0
// entries as well as the two zero points must leave no trace in either map. The header's 9Ch = 156
// bytes are the two session numbers plus 14 entries of 11 bytes.
TEST(DecodeFullToc, NamesEachTracksSessionAndEachSessionsLeadOut) {
    const auto decoded = DecodeFullToc(testing_support::HexBytes(kEnhancedCd));
    // The message after << is evaluated when the check fails, so std::get asks for the failure
    // just when the variant does not hold a FullToc.
    ASSERT_TRUE(std::holds_alternative<FullToc>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    const FullToc& toc = std::get<FullToc>(decoded);
    EXPECT_EQ(toc.firstSession, 1);
    EXPECT_EQ(toc.lastSession, 2);
    EXPECT_EQ(toc.trackSessions, (std::map<int, int>{{1, 1}, {2, 1}, {3, 2}}));
    // Lead-outs are absolute frames: 10:00:00 is 10 * 60 * 75 = 45000, with no 150 taken off.
    EXPECT_EQ(toc.sessionEnds,
              (std::map<int, std::uint32_t>{{1, 10 * 60 * 75U}, {2, 20 * 60 * 75U}}));
}

// Track entries are points 1 to 99; point 100 (64h) is none.
TEST(DecodeFullToc, TrackPointsRunFromOneTo99) {
    struct Case {
        const char* name;
        const char* hex;
        std::map<int, int> trackSessions;  // empty: no track entries
    };
    // Each reply has one entry, hence the data length 0Dh = 2 session numbers + 11 bytes. The
    // points 63h and 64h are binary, 99 and 100, and lie on either side of the upper limit.
    const Case cases[] = {
        {"track 1", "00 0D 01 01  01 10 00 01 00 00 00 00 00 02 00", {{1, 1}}},
        {"track 99", "00 0D 01 01  01 10 00 63 00 00 00 00 4A 00 00", {{99, 1}}},
        {"point 100", "00 0D 01 01  01 10 00 64 00 00 00 00 4A 00 00", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = DecodeFullToc(testing_support::HexBytes(c.hex));
        // An empty map stands for a refusal, because a table without track entries is reported as
        // a failure and not as an empty FullToc.
        if (c.trackSessions.empty()) {
            ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(decoded));
            EXPECT_EQ(std::get<readers::ReadFailure>(decoded).text,
                      "invalid reply (no track entries)");
            // The checks after this branch expect a FullToc and would fail for a reply that was
            // rightly refused.
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FullToc>(decoded))
            << std::get<readers::ReadFailure>(decoded).text;
        EXPECT_EQ(std::get<FullToc>(decoded).trackSessions, c.trackSessions);
    }
}

TEST(DecodeFullToc, RefusesEntriesThatContradictTheHeaderOrEachOther) {
    struct Case {
        const char* name;
        std::string hex;
        // The exact wording is compared, so a change to a message in the decoder has to be made
        // here too.
        std::string problem;
    };
    // Lengths follow 2 + 11 * entries: 0Dh for one entry, 18h for two. A length of 1 does not even
    // cover the two session numbers, and a length of 2 covers them alone, so an entry behind it is
    // not read. The lead-out's frame 50h is 80, past the last valid frame 74. The "going back" row
    // has both sessions inside the header's range 1 to 3, so its order is the sole reason to
    // refuse it.
    const std::vector<Case> cases = {
        {"no data length", "00 01 01 01", "invalid reply (no descriptors)"},
        {"session 0", "00 02 00 01", "invalid reply (first session 0, last session 1)"},
        {"a track in a session past the last", "00 0D 01 01  03 10 00 01 00 00 00 00 00 02 00",
         "invalid reply (track 1 in session 3, outside sessions 1 to 1)"},
        {"a lead-out in a session past the last",
         "00 18 01 01  01 10 00 01 00 00 00 00 00 02 00  02 10 00 A2 00 00 00 00 10 00 00",
         "invalid reply (an entry in session 2, outside sessions 1 to 1)"},
        {"sessions going back along the tracks",
         "00 18 01 03  03 10 00 01 00 00 00 00 00 02 00  02 10 00 02 00 00 00 00 05 00 00",
         "invalid reply (track 2 in session 2 after track 1 in session 3)"},
        {"a track in two sessions",
         "00 18 01 02  01 10 00 01 00 00 00 00 00 02 00  02 10 00 01 00 00 00 00 00 02 00",
         "invalid reply (track 1 in two sessions)"},
        {"a lead-out at frame 80", "00 0D 01 01  01 10 00 A2 00 00 00 00 10 00 50",
         "invalid reply (lead-out address of session 1)"},
        {"no tracks", "00 0D 01 01  01 10 00 A2 00 00 00 00 10 00 00",
         "invalid reply (no track entries)"},
        // The data length covers only the first track entry; the second is past it.
        {"entries past the data length", "00 02 01 01  01 10 00 01 00 00 00 00 00 02 00",
         "invalid reply (no track entries)"},
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeFullToc(testing_support::HexBytes(c.hex));
        // No trace is set in this loop, so the row's name is attached to each check itself.
        ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(decoded)) << c.name;
        EXPECT_EQ(std::get<readers::ReadFailure>(decoded).text, c.problem) << c.name;
    }
}

// The reply is a four-byte header and one eight-byte descriptor, so its data length is 2 + 8 =
// 0Ah. The sessions come from header bytes 2 and 3, the track number from byte 6. The second half
// of the test alters that reply in four ways that must be refused.
TEST(DecodeSessionInfo, GivesTheFirstTrackOfTheLastSession) {
    const auto decoded =
        DecodeSessionInfo(testing_support::HexBytes("00 0A 01 02  00 14 03 00 00 0C 22 00"));
    ASSERT_TRUE(std::holds_alternative<SessionInfo>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    const SessionInfo& info = std::get<SessionInfo>(decoded);
    EXPECT_EQ(info.firstSession, 1);
    EXPECT_EQ(info.lastSession, 2);
    EXPECT_EQ(info.firstTrackInLast, 3);

    // In order: a length that promises a descriptor which did not arrive, a length of 2 that
    // leaves the descriptor uncounted, a first session 2 above the last session 1, and a first
    // track of 0.
    for (const char* bad :
         {"00 0A 01 02", "00 02 01 02  00 14 03 00 00 0C 22 00",
          "00 0A 02 01  00 14 03 00 00 0C 22 00", "00 0A 01 01  00 14 00 00 00 00 00 00"}) {
        // The kind of result is checked here and not the wording, so the messages for these
        // replies may change freely.
        EXPECT_TRUE(std::holds_alternative<readers::ReadFailure>(
            DecodeSessionInfo(testing_support::HexBytes(bad))))
            << bad;
    }
}

}  // namespace
