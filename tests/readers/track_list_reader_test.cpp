// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/track_list_reader.h"
#include "tests/support/hex_fixture.h"

namespace {

using readers::DecodeTrackList;
using readers::TrackList;

// Two audio tracks, the second with pre-emphasis and copying permitted, then a data track, as
// a drive answers READ TOC format 0 in MSF form; the rest of the 804-byte area stays zero.
std::vector<std::uint8_t> MixedModeReply() {
    // The length 0x22 (34) leaves out its own two bytes, so the reply is 36 bytes: a 4-byte header
    // and four 8-byte descriptors at offsets 4, 12, 20 and 28. The tests below patch and cut it by
    // these offsets.
    std::vector<std::uint8_t> reply = testing_support::HexBytes(R"(
        00 22 01 03                 # 34 bytes follow: tracks 1 to 3 and the lead-out
        00 10 01 00  00 00 02 00    # track 1 audio at 0:02:00
        00 13 02 00  00 04 1E 05    # track 2 audio, pre-emphasis, copy permitted, 4:30:05
        00 14 03 00  00 20 05 10    # track 3 data at 32:05:16
        00 10 AA 00  00 3A 10 05    # lead-out at 58:16:05
    )");
    reply.resize(804);
    return reply;
}

TEST(DecodeTrackList, GivesEachTracksStartControlBitsAndTheLeadOut) {
    const auto decoded = DecodeTrackList(MixedModeReply());
    // Stops the test here on a refusal, since std::get<TrackList> below would throw; the failure's
    // text is fetched only when the check fails.
    ASSERT_TRUE(std::holds_alternative<TrackList>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    const TrackList& list = std::get<TrackList>(decoded);
    EXPECT_EQ(list.firstTrack, 1);
    EXPECT_EQ(list.lastTrack, 3);
    ASSERT_EQ(list.tracks.size(), 3U);
    // Starts are absolute frames at 75 a second: 0:02:00 is 2 * 75 = 150, with no lead-in taken
    // off.
    EXPECT_EQ(list.tracks[0].start, 150U);
    EXPECT_EQ(list.tracks[0].control, 0x0);
    EXPECT_EQ(list.tracks[1].start, (4 * 60 + 30) * 75 + 5U);
    // The low four bits of the descriptor's second byte: 0x13 gives 3, pre-emphasis (1) plus copy
    // permitted (2).
    EXPECT_EQ(list.tracks[1].control, 0x3);
    EXPECT_EQ(list.tracks[2].number, 3);
    EXPECT_EQ(list.tracks[2].start, (32 * 60 + 5) * 75 + 16U);
    EXPECT_EQ(list.tracks[2].control, 0x4);
    EXPECT_EQ(list.leadOut, (58 * 60 + 16) * 75 + 5U);
}

TEST(DecodeTrackList, RefusesRepliesThatAreNotATableOfContents) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::string problem;
    };
    // Descriptors count from 0, so 12 + 2 is the track number of descriptor 1. The length 0x1A
    // (26) covers 2 header bytes and three descriptors, one short of tracks 1 to 3 and a lead-out.
    // The last case turns the lead-out's minute 58 into 1, putting it at 1:16:05, before track 3
    // at 32:05:16.
    const std::vector<Case> cases = {
        {"no data length", 0, {0x00, 0x01}, "invalid reply (no descriptors)"},
        {"last before first", 2, {0x03, 0x01}, "invalid reply (first track 3, last track 1)"},
        {"track 0", 2, {0x00, 0x03}, "invalid reply (first track 0, last track 3)"},
        {"the length leaves out the lead-out",
         0,
         {0x00, 0x1A},
         "invalid reply (first track 1, last track 3)"},
        {"a descriptor out of order",
         12 + 2,
         {0x05},
         "invalid reply (descriptor 1 has track number 5)"},
        {"no lead-out", 28 + 2, {0x04}, "invalid reply (descriptor 3 has track number 4)"},
        {"a block address", 12 + 4, {0x01}, "invalid reply (reserved byte set in descriptor 1)"},
        {"reserved byte 0", 12, {0x01}, "invalid reply (reserved byte set in descriptor 1)"},
        {"reserved byte 3", 20 + 3, {0x80}, "invalid reply (reserved byte set in descriptor 2)"},
        {"frame 75", 12 + 7, {75}, "invalid reply (descriptor 1 at 04:30:75)"},
        {"a start before the previous",
         28 + 5,
         {0x01},
         "invalid reply (descriptor 3 starts before descriptor 2)"},
    };
    for (const Case& c : cases) {
        // A fresh reply for each case, so that one case's damage can't cause the next one's
        // refusal.
        std::vector<std::uint8_t> reply = MixedModeReply();
        std::copy(c.bytes.begin(), c.bytes.end(), reply.begin() + static_cast<long>(c.offset));
        const auto decoded = DecodeTrackList(reply);
        ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(decoded)) << c.name;
        EXPECT_EQ(std::get<readers::ReadFailure>(decoded).text, c.problem) << c.name;
    }
}

TEST(DecodeTrackList, ACutReplyIsRefusedNotReadPast) {
    std::vector<std::uint8_t> reply = MixedModeReply();
    // Keeps the header and descriptors 0 and 1, while the length still promises 34 + 2 = 36 bytes.
    reply.resize(20);
    const auto decoded = DecodeTrackList(reply);
    ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(decoded));
    EXPECT_EQ(std::get<readers::ReadFailure>(decoded).text,
              "invalid reply (cut short: 20 of 36 bytes)");
    // An empty reply has not even a length to read, and must come back as a failure too.
    EXPECT_TRUE(std::holds_alternative<readers::ReadFailure>(DecodeTrackList({})));
}

}  // namespace
