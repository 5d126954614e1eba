// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/toc_decoder.h"
#include "readers/track_list_reader.h"
#include "tests/support/hex_fixture.h"
#include "wire/srb.h"

namespace {

using readers::DecodeTocLine;
using readers::TocReply;

// Checks how a READ TOC reply becomes a line of absolute frames, or the text of what went wrong.
// Most tests build a TocReply with MakeReply, damage a field where needed, and compare the line
// from DecodeTocLine; DecodeToc also tells by its read flag whether that line holds frames. The
// outcome is judged before the reply, then the data length and track range, then the descriptors'
// track numbers. The last test compares this lenient reading with the stricter DecodeTrackList on
// the same bytes.
constexpr aspi::CommandOutcome kCompleted{.status = aspi::SS_COMP};

// Plain binary numbers over the whole byte range, not BCD and not limited to 59 seconds or 74
// frames, so that a test can build times no disc has.
struct Msf {
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t frame;
};

// The data length counts the track numbers and the descriptors given, unless a test says more.
// Descriptors are numbered as a drive numbers them: first, first + 1 ... last, then AAh.
[[nodiscard]] TocReply MakeReply(std::uint8_t first, std::uint8_t last,
                                 const std::vector<Msf>& starts,
                                 std::optional<std::uint16_t> dataLength = std::nullopt) {
    TocReply reply{};
    // Counts the bytes after the length field itself: two track numbers and eight bytes a
    // descriptor, so two descriptors give 18.
    reply.header.dataLength.Set(
        dataLength.value_or(static_cast<std::uint16_t>(2 + 8 * starts.size())));
    reply.header.firstTrack = first;
    reply.header.lastTrack = last;
    // The caller must not give more starts than the reply has descriptors, which is 100; nothing
    // here checks it.
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // With first 1 and last 1, k = 0 gets number 1 and k = 1 gets AAh. Starts beyond the
        // lead-out get AAh as well. The sum is computed as std::size_t, so it does not wrap at
        // 255.
        reply.descriptors[k].trackNumber =
            first + k <= last ? static_cast<std::uint8_t>(first + k) : 0xAA;
        // The leading zero is the reserved byte of the address, ahead of minute, second and frame.
        reply.descriptors[k].address = {0, starts[k].minute, starts[k].second, starts[k].frame};
    }
    return reply;
}

struct TocCase {
    const char* name;
    TocReply reply;
    std::string line;
};

TEST(DecodeTocLine, TurnsEachDescriptorIntoAnAbsoluteFrame) {
    // A frame is (minute * 60 + second) * 75 + frame, with no 150 taken off, and each number in
    // the line has a space before it. The bytes 10h 20h 30h are 16, 32 and 48: 72000 + 2400 + 48 =
    // 74448. Read as BCD they would give 46530. Tracks 3 to 5 need 5 - 3 + 2 = 4 descriptors, so
    // the fifth start, 9:09:09, must not appear.
    const std::array<TocCase, 6> cases = {{
        {"one track and the lead-out", MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}}), " 150 900"},
        {"data length beyond the lead-out", MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}}, 802),
         " 150 900"},
        {"bytes that look like BCD are binary",
         MakeReply(1, 1, {{0x10, 0x20, 0x30}, {0x79, 0x59, 0x74}}), " 74448 551291"},
        {"largest values need more than 16 bits", MakeReply(1, 1, {{0, 2, 0}, {255, 255, 255}}),
         " 150 1166880"},
        {"first track above 1 reads last - first + 2 descriptors",
         MakeReply(3, 5, {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 3}, {9, 9, 9}}),
         " 4500 9001 13502 18003"},
        {"descriptors beyond the lead-out are not read",
         MakeReply(1, 2, {{0, 2, 0}, {5, 0, 0}, {10, 0, 0}, {20, 0, 0}}), " 150 22500 45000"},
    }};
    for (const TocCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTocLine(c.reply, kCompleted), c.line);
    }
}

TEST(DecodeTocLine, NinetyNineTracksReadTheWholeReply) {
    const std::vector<std::uint8_t> bytes =
        testing_support::LoadHexFixture(TOCINFO_SOURCE_DIR "/tests/fixtures/toc_99_tracks.hex");
    // Guards the copy below, which reads exactly this many bytes from the vector.
    ASSERT_EQ(bytes.size(), sizeof(TocReply));
    TocReply reply{};
    std::memcpy(&reply, bytes.data(), sizeof reply);

    // The fixture's tracks are 45 s apart from 00:02:00; the lead-out is the 100th descriptor.
    std::string expected;
    // 45 seconds are 3375 frames. The last round, k = 99, is the lead-out at 150 + 99 * 3375 =
    // 334275.
    for (int k = 0; k < 100; ++k) {
        expected += ' ' + std::to_string(150 + k * 3375);
    }
    const std::string line = DecodeTocLine(reply, kCompleted);
    EXPECT_EQ(line, expected);
    // Written out as literals, so that an error in the loop above cannot hide the same error in
    // the decoder.
    EXPECT_TRUE(line.ends_with(" 330900 334275"));
}

TEST(DecodeTocLine, RefusesRepliesThatDoNotFitTheDescriptorTable) {
    // The number of descriptors is last - first + 2, and the table holds 100. Tracks 1 to 100
    // would need 101, tracks 0 to 255 would need 257. A last track below the first is refused even
    // where that sum is still positive, as with 5 and 4.
    const std::array<TocCase, 4> cases = {{
        {"last below first", MakeReply(5, 4, {}), "invalid reply (first track 5, last track 4)"},
        {"last 0 below first 1", MakeReply(1, 0, {}),
         "invalid reply (first track 1, last track 0)"},
        {"101 descriptors", MakeReply(1, 100, {}), "invalid reply (first track 1, last track 100)"},
        {"widest span", MakeReply(0, 255, {}), "invalid reply (first track 0, last track 255)"},
    }};
    for (const TocCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTocLine(c.reply, kCompleted), c.line);
    }
    // The accepted side of the limit: tracks 0 to 98 and the lead-out make 98 - 0 + 2 = 100
    // descriptors. Their starts are zero, so the line is " 0" a hundred times, and comparing its
    // length is enough.
    EXPECT_EQ(DecodeTocLine(MakeReply(0, 98, std::vector<Msf>(100), 802), kCompleted).size(),
              100 * std::string(" 0").size())
        << "100 descriptors still fit";
}

// A transfer that ends before the descriptors its header announces leaves zeroed ones, whose
// frames the drive never reported.
TEST(DecodeTocLine, DescriptorsOutOfTrackOrderAreNoTracks) {
    TocReply cutShort = MakeReply(1, 3, {{0, 2, 0}, {5, 0, 0}});
    // MakeReply counted the two descriptors it was given; the header must announce all four for
    // this to look like a transfer that stopped early. Descriptor 2 is then the first one left at
    // zero.
    cutShort.header.dataLength.Set(2 + 8 * 4);
    TocReply noLeadOut = MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}});
    noLeadOut.descriptors[1].trackNumber = 2;
    TocReply swapped = MakeReply(1, 2, {{0, 2, 0}, {5, 0, 0}, {9, 0, 0}});
    // Exchanges the numbers and leaves the addresses in place, so the times still rise and the
    // numbering alone is wrong.
    std::swap(swapped.descriptors[0].trackNumber, swapped.descriptors[1].trackNumber);
    TocReply leadOutEarly = MakeReply(1, 2, {{0, 2, 0}, {5, 0, 0}, {9, 0, 0}});
    leadOutEarly.descriptors[1].trackNumber = 0xAA;
    // A header that passes the length and range checks, so that the zeroed descriptors themselves
    // are what gets refused.
    TocReply zeroed{};
    zeroed.header.dataLength.Set(2 + 8 * 2);
    zeroed.header.firstTrack = 1;
    zeroed.header.lastTrack = 1;
    // Problem texts count descriptors from 0 and print the track number in decimal, so the
    // lead-out's AAh appears as 170.
    const std::array<TocCase, 5> cases = {{
        {"a transfer cut short after two descriptors", cutShort,
         "invalid reply (descriptor 2 has track number 0)"},
        {"no lead-out after the last track", noLeadOut,
         "invalid reply (descriptor 1 has track number 2)"},
        {"tracks out of order", swapped, "invalid reply (descriptor 0 has track number 2)"},
        {"the lead-out before the last track", leadOutEarly,
         "invalid reply (descriptor 1 has track number 170)"},
        {"all descriptors zeroed", zeroed, "invalid reply (descriptor 0 has track number 0)"},
    }};
    for (const TocCase& c : cases) {
        SCOPED_TRACE(c.name);
        const readers::TocDecoding decoded = readers::DecodeToc(c.reply, kCompleted);
        EXPECT_EQ(decoded.line, c.line);
        // The flag lets a caller tell a problem text from a line of frames without parsing it.
        EXPECT_FALSE(decoded.read);
    }
    // Shows that the flag does become true for a good reply, so the checks above cannot pass
    // merely because it is stuck at false.
    EXPECT_TRUE(readers::DecodeToc(MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}}), kCompleted).read);
}

TEST(DecodeTocLine, TheDataLengthBoundsWhatIsRead) {
    TocReply zeroFilled{};
    // All three descriptors are in the memory, but the length of 18 counts two, which leaves the
    // lead-out out of reach.
    TocReply beyondTheLength = MakeReply(1, 2, {{0, 2, 0}, {5, 0, 0}, {10, 0, 0}}, 2 + 8 * 2);
    // Whole descriptors available are (length - 2) / 8, rounded down: 17 gives one, although seven
    // bytes of the second are counted, and 18 gives two. Below a length of 2 not even the track
    // numbers are covered, so the text names no tracks; from 2 upwards it quotes the range that
    // did not fit.
    const std::array<TocCase, 6> cases = {{
        {"zero-filled reply of a completed command", zeroFilled, "invalid reply (no descriptors)"},
        {"data length 1", MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}}, 1),
         "invalid reply (no descriptors)"},
        {"track numbers only", MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}}, 2),
         "invalid reply (first track 1, last track 1)"},
        {"lead-out beyond the data length", beyondTheLength,
         "invalid reply (first track 1, last track 2)"},
        {"a part of a descriptor is no descriptor",
         MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}}, 2 + 8 + 7),
         "invalid reply (first track 1, last track 1)"},
        {"exactly the descriptors needed", MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}}, 2 + 8 * 2),
         " 150 900"},
    }};
    for (const TocCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTocLine(c.reply, kCompleted), c.line);
    }
}

TEST(DecodeTocLine, FailedCommandGivesItsOutcomeInsteadOfTheReply) {
    // A good reply that would read " 150 900", so that any use of it after a failure shows in the
    // line.
    const TocReply reply = MakeReply(1, 1, {{0, 2, 0}, {0, 12, 0}});
    struct FailureCase {
        const char* name;
        aspi::CommandOutcome outcome;
        std::string line;
    };
    // Status and sense values are printed in hexadecimal without leading zeros, hence "Sense
    // Code=3A" and "Sense Code=4". In the sense bytes the key is in byte 2, the code in byte 12
    // and the qualifier in byte 13. A check condition without such bytes is called unreadable
    // instead of being explained as key 0. The 33 attempts do not appear in the line, while a wait
    // that ran out puts its duration before the status.
    const std::array<FailureCase, 5> cases = {{
        {"no medium",
         {.status = aspi::SS_ERR,
          .haStat = aspi::HASTAT_OK,
          .targStat = aspi::STATUS_CHKCOND,
          .senseKey = 0x02,
          .senseCode = 0x3A,
          .sense = {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0x00}},
         "error in IO, CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A Qualifier=0 "
         "(Not Ready: Medium not present)"},
        {"becoming ready, after the layer's last attempt",
         {.status = aspi::SS_ERR,
          .haStat = aspi::HASTAT_OK,
          .targStat = aspi::STATUS_CHKCOND,
          .senseKey = 0x02,
          .senseCode = 0x04,
          .senseQualifier = 0x01,
          .sense = {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x04, 0x01},
          .attempts = 33},
         "error in IO, CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=4 Qualifier=1 "
         "(Not Ready: Logical unit is in process of becoming ready)"},
        {"no drive behind the address",
         {.status = aspi::SS_ERR, .haStat = aspi::HASTAT_SEL_TO},
         "error in IO, CmdStatus=4 HaStat=11 TargetStat=0 Sense Key=0 Sense Code=0 Qualifier=0 "
         "(selection timeout)"},
        {"check condition without sense data",
         {.status = aspi::SS_ERR, .haStat = aspi::HASTAT_OK, .targStat = aspi::STATUS_CHKCOND},
         "error in IO, CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=0 Sense Code=0 Qualifier=0 "
         "(sense data unreadable)"},
        {"still pending after the wait",
         {.status = aspi::SS_PENDING, .timedOutAfter = std::chrono::seconds(10)},
         "error in IO, timed out after 10 s, CmdStatus=0 HaStat=0 TargetStat=0 Sense Key=0 "
         "Sense Code=0 Qualifier=0"},
    }};
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTocLine(reply, c.outcome), c.line);
    }
}

// One reply, two readings from the same decoded descriptors: the window reads every M:S:F as
// plain binary numbers and looks at nothing else; the report's track list refuses what no table
// of contents says. A reply both refuse gets the same words from both.
TEST(TocReadings, TheWindowAndTheReportReadOneReplyByTheirRules) {
    struct Case {
        const char* name;
        std::string hex;  // the bytes that arrived
        std::string window;
        std::string report;  // empty: the report takes the reply
    };
    // Data length 12h = 18, for the two track numbers and two descriptors, with first and last
    // track both 1.
    const std::string oneTrack = "00 12 01 01 ";
    // Track number AAh at 00:12:00, which is frame 900.
    const std::string leadOut = " 00 10 AA 00 00 00 0C 00";
    // The window multiplies whatever it finds: second 3Dh = 61 gives 61 * 75 = 4575, and frame 50h
    // = 80 gives 150 + 80 = 230, where the report refuses both. The ten-track header announces 5Ah
    // = 90 bytes after its length field, so 92 in total, of which 12 arrived.
    const std::vector<Case> cases = {
        {"a track at 00:02:00", oneTrack + "00 10 01 00 00 00 02 00" + leadOut, " 150 900", ""},
        {"second 61", oneTrack + "00 10 01 00 00 00 3D 00" + leadOut, " 4575 900",
         "invalid reply (descriptor 0 at 00:61:00)"},
        {"frame 80", oneTrack + "00 10 01 00 00 00 02 50" + leadOut, " 230 900",
         "invalid reply (descriptor 0 at 00:02:80)"},
        {"the lead-out before its track",
         oneTrack + "00 10 01 00 00 00 0C 00  00 10 AA 00 00 00 02 00", " 900 150",
         "invalid reply (descriptor 1 starts before descriptor 0)"},
        {"reserved address byte set", oneTrack + "00 10 01 00 01 00 02 00" + leadOut, " 150 900",
         "invalid reply (reserved byte set in descriptor 0)"},
        {"first track 0", "00 12 00 00  00 10 00 00 00 00 02 00" + leadOut, " 150 900",
         "invalid reply (first track 0, last track 0)"},
        {"12 bytes of a ten-track reply", "00 5A 01 0A  00 10 01 00 00 00 02 00",
         "invalid reply (cut short: 12 of 92 bytes)", "invalid reply (cut short: 12 of 92 bytes)"},
        {"the header cut short", "00 5A 01", "invalid reply (cut short: 3 of 4 bytes)",
         "invalid reply (cut short: 3 of 4 bytes)"},
        {"descriptors out of order", oneTrack + "00 10 02 00 00 00 02 00" + leadOut,
         "invalid reply (descriptor 0 has track number 2)",
         "invalid reply (descriptor 0 has track number 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = testing_support::HexBytes(c.hex);
        TocReply area{};
        // Nothing bounds this copy except the rows themselves, so a new row must not be longer
        // than a TocReply.
        std::memcpy(&area, bytes.data(), bytes.size());
        aspi::CommandOutcome outcome = kCompleted;
        // Lets the window's reading see where the transfer ended. With the count set, a short
        // reply is refused as cut short before its zeroed descriptors are judged by their track
        // numbers.
        outcome.transferred = static_cast<std::uint32_t>(bytes.size());
        EXPECT_EQ(DecodeTocLine(area, outcome), c.window);
        // Takes the bytes as they arrived, without the zero-filled rest of the area, and so needs
        // no count beside them.
        const auto report = readers::DecodeTrackList(bytes);
        if (c.report.empty()) {
            EXPECT_TRUE(std::holds_alternative<readers::TrackList>(report));
        } else {
            ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(report));
            EXPECT_EQ(std::get<readers::ReadFailure>(report).text, c.report);
        }
    }
}

}  // namespace
