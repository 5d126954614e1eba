/*
 * Checks how the packs of a CD-TEXT reply become a text listing. A test builds a reply from short
 * pack descriptions, or copies one from a fixture, and passes it to DecodeCdText with a command
 * outcome and a recording trace. Two results are then compared: the writes of the returned
 * listing, in order, and the lines the decoder sent to the trace on the way. The trace keeps
 * everything it receives, so each decode gets a new one.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "aspi/debug_trace.h"
#include "aspi/srb.h"
#include "readers/cdtext_decoder.h"
#include "tests/hex_fixture.h"

namespace {

using namespace std::string_literals;
using readers::CdTextReply;
using readers::DecodeCdText;

// With this outcome the decoder walks the packs; a failed one makes it return a fixed text
// instead.
constexpr aspi::CommandOutcome kCompleted{.status = aspi::SS_COMP};

class RecordingTrace final : public aspi::DebugTrace {
  public:
    // Stores a copy, because the view may refer to text that is gone once the call returns.
    void Line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// Texts are written with the s suffix so that zeros inside them count towards the length; a plain
// literal would end at the first one. Bits 4 to 6 of byte3 give the block number: 0x6F is block 6
// and 0x8F is block 0.
struct PackFields {
    std::uint8_t type;
    std::uint8_t track;
    std::string text;  // up to 12 bytes, the rest zero
    std::uint8_t byte3 = 0;
};

// Pack e gets sequence number e. The header's data length stays 0 ("no packs"), so every case
// also shows that the walk does not consult it.
[[nodiscard]] CdTextReply MakeReply(const std::vector<PackFields>& packs) {
    CdTextReply reply{};
    for (std::size_t e = 0; e < packs.size(); ++e) {
        // The checked access throws if a test supplies more packs than the reply can hold.
        readers::CdTextPack& pack = reply.packs.at(e);
        pack.packType = packs[e].type;
        pack.trackNumber = packs[e].track;
        pack.sequenceNumber = static_cast<std::uint8_t>(e);
        pack.blockAndPosition = packs[e].byte3;
        // Copies no more than the pack's text field takes. A shorter text leaves zeros behind it,
        // which the decoder sees as padding.
        std::memcpy(pack.text.data(), packs[e].text.data(),
                    std::min(packs[e].text.size(), pack.text.size()));
    }
    return reply;
}

// The two name lines and the rule of 45 dashes are expected even when both names are empty. Titles
// are numbered from 1 by their place in the list, not by the track number in their pack.
[[nodiscard]] std::vector<std::string> Listing(const std::string& album, const std::string& artist,
                                               const std::vector<std::string>& titles) {
    std::vector<std::string> writes = {"Album name: " + album + "\r\n",
                                       "Artist name: " + artist + "\r\n",
                                       std::string(45, '-') + "\r\n"};
    for (std::size_t k = 0; k < titles.size(); ++k) {
        writes.push_back(std::to_string(k + 1) + ") " + titles[k] + "\r\n");
    }
    return writes;
}

struct CdTextCase {
    const char* name;
    std::vector<PackFields> packs;
    std::vector<std::string> writes;
    std::vector<std::string> trace;
};

// A zero byte closes a text, and text left open at the end of a pack carries over to the next.
// "Best Of\0Firs" closes the album and carries "Firs"; the following "t\0" completes "First". Two
// zeros in a row end the pack, so padding does not produce empty titles, whereas a leading zero
// closes whatever was carried, even nothing. After the album in a type 0x80 pack of track 0,
// further texts are titles; after the artist in a type 0x81 pack, further texts are dropped.
TEST(DecodeCdText, WalksThePacksOfBlockZero) {
    const std::vector<CdTextCase> cases = {
        {"album then track 1 in one pack",
         {{0x80, 0, "Best Of\0Firs"s}, {0x80, 1, "t\0Second\0"s}},
         Listing("Best Of", "", {"First", "Second"}),
         {"Best Of", "First", "Second"}},
        {"album zero on the last byte",
         {{0x80, 0, "Eleven char\0"s}, {0x80, 1, "One\0"s}},
         Listing("Eleven char", "", {"One"}),
         {"Eleven char", "One"}},
        {"album zero followed by one byte of track 1",
         {{0x80, 0, "Album name\0X"s}, {0x80, 1, "YZ\0"s}},
         Listing("Album name", "", {"XYZ"}),
         {"Album name", "XYZ"}},
        {"album across packs and no track titles",
         {{0x80, 0, "A long album"s}, {0x80, 0, " title\0"s}},
         Listing("A long album title", "", {}),
         {"A long album title"}},
        {"title closing on the pack's last byte",
         {{0x80, 1, "Eleven char\0"s}, {0x80, 2, "Next\0"s}},
         Listing("", "", {"Eleven char", "Next"}),
         {"Eleven char", "Next"}},
        {"leading zero stores the title carried from the last pack",
         {{0x80, 1, "Twelve chars"s}, {0x80, 1, "\0\0Hidden"s}},
         Listing("", "", {"Twelve chars"}),
         {"Twelve chars"}},
        {"leading zero stores an empty title",
         {{0x80, 1, "\0Song\0"s}},
         Listing("", "", {"", "Song"}),
         {"", "Song"}},
        {"double zero ends the pack",
         {{0x80, 1, "One\0\0Hidden"s}, {0x80, 2, "Two\0"s}},
         Listing("", "", {"One", "Two"}),
         {"One", "Two"}},
        {"titles numbered in closing order whatever their tracks",
         {{0x80, 7, "Seven\0"s}, {0x80, 3, "Three\0"s}},
         Listing("", "", {"Seven", "Three"}),
         {"Seven", "Three"}},
        {"texts keep their spaces, the trace trims them",
         {{0x80, 0, "  Spaced  \0"s}, {0x81, 0, " Band \0"s}, {0x80, 1, "   \0Song \0"s}},
         Listing("  Spaced  ", " Band ", {"   ", "Song "}),
         {"Spaced", "Band", "", "Song"}},
        {"track performers ignored",
         {{0x81, 0, "Band\0Solo\0"s}, {0x81, 1, "Singer\0"s}, {0x81, 2, "Duo\0"s}},
         Listing("", "Band", {}),
         {"Band"}},
        {"other pack types traced",
         {{0x8F, 0, "\x00\x01\x03"s}, {0x85, 0, "Message\0"s}, {0x80, 1, "T\0"s}},
         Listing("", "", {"T"}),
         {"case else: 8F", "case else: 85", "T"}},
        {"blocks 1 to 7 ignored, flag and position bits not",
         {{0x80, 0, "Album\0"s},
          {0x80, 1, "Block 1\0"s, 0x10},
          {0x80, 1, "Block 2\0"s, 0x20},
          {0x80, 1, "Block 3\0"s, 0x30},
          {0x80, 0, "Block 4\0"s, 0x40},
          {0x81, 0, "Block 5\0"s, 0x50},
          {0x80, 1, "Block 6\0"s, 0x6F},
          {0x8F, 1, "Block 7\0"s, 0xF0},
          {0x80, 1, "Zero\0"s, 0x8F}},
         Listing("Album", "", {"Zero"}),
         {"Album", "Zero"}},
        {"all zeros from a completed command", {}, Listing("", "", {}), {"case else: 0"}},
    };
    // The packs after those supplied are zero, so their sequence number 0 does not match their
    // place and the walk stops. With no packs supplied, pack 0 does match: it is traced once as
    // type 0, and pack 1 ends the walk.
    for (const CdTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTrace trace;
        EXPECT_EQ(DecodeCdText(MakeReply(c.packs), kCompleted, trace).writes, c.writes);
        EXPECT_EQ(trace.lines, c.trace);
    }
}

// A pack is read as long as its sequence number equals its index, whatever the header says.
TEST(DecodeCdText, SequenceNumbersAloneEndTheWalk) {
    CdTextReply reply =
        MakeReply({{0x80, 0, "Album\0"s}, {0x80, 1, "One\0"s}, {0x80, 2, "Two\0"s}});
    reply.dataLength.Set(2 + 18);  // claims pack 0 only
    RecordingTrace trace;
    EXPECT_EQ(DecodeCdText(reply, kCompleted, trace).writes, Listing("Album", "", {"One", "Two"}));

    // Pack 1 now claims number 2, which ends the walk there. Pack 2 still has its proper number
    // but is not reached, so neither title appears.
    reply.packs[1].sequenceNumber = 2;
    RecordingTrace outOfSequence;
    EXPECT_EQ(DecodeCdText(reply, kCompleted, outOfSequence).writes, Listing("Album", "", {}));
    EXPECT_EQ(outOfSequence.lines, std::vector<std::string>{"Album"});
}

TEST(DecodeCdText, TitlesBeyondTheTableAreDropped) {
    std::vector<PackFields> packs;
    std::vector<std::string> titles;
    // Two titles more than the 100 that are kept. The second extra one shows whether the first
    // left text in the carry: it would be traced as "T101T102".
    for (int k = 1; k <= 102; ++k) {
        // The zero is appended as a char, since a string literal holding just a zero would append
        // nothing.
        packs.push_back({0x80, static_cast<std::uint8_t>(k), 'T' + std::to_string(k) + '\0'});
        if (k <= 100) {
            titles.push_back('T' + std::to_string(k));
        }
    }
    RecordingTrace trace;
    const readers::CdTextListing listing = DecodeCdText(MakeReply(packs), kCompleted, trace);
    EXPECT_EQ(listing.writes, Listing("", "", titles));
    ASSERT_EQ(trace.lines.size(), 102U) << "dropped titles are still traced";
    EXPECT_EQ(trace.lines[100], "T101");
    EXPECT_EQ(trace.lines[101], "T102") << "a dropped title leaves nothing behind";
}

TEST(DecodeCdText, FailedCommandGivesTheNoCdTextText) {
    // The packs are valid and would list an album and a title, so their absence shows that the
    // outcome is consulted first.
    const CdTextReply reply = MakeReply({{0x80, 0, "Album\0"s}, {0x80, 1, "One\0"s}});
    const aspi::CommandOutcome failed{.status = aspi::SS_ERR,
                                      .haStat = aspi::HASTAT_OK,
                                      .targStat = aspi::STATUS_CHKCOND,
                                      .senseKey = 0x05,
                                      .senseCode = 0x24};
    RecordingTrace trace;
    // This single write has no line ending, unlike those of a listing.
    EXPECT_EQ(DecodeCdText(reply, failed, trace).writes,
              std::vector<std::string>{"No CD-TEXT available on this disc..."});
    EXPECT_TRUE(trace.lines.empty()) << "the failure itself is traced where the command ran";
}

TEST(DecodeCdText, ListsBlockZeroOfATwoLanguageDisc) {
    const std::vector<std::uint8_t> bytes =
        LoadHexFixture(TOCINFO_SOURCE_DIR "/tests/fixtures/cdtext_two_blocks.hex");
    // The copy below takes sizeof reply bytes, so a fixture of another size must stop the test
    // here.
    ASSERT_EQ(bytes.size(), sizeof(CdTextReply));
    CdTextReply reply{};
    std::memcpy(&reply, bytes.data(), sizeof reply);

    RecordingTrace trace;
    EXPECT_EQ(DecodeCdText(reply, kCompleted, trace).writes,
              Listing("Northern Lights", "The Examples",
                      {"Aurora", "Polar Night", "Midnight Sun Suite"}));
    // The trace follows the order of the packs, with the artist after the titles, while the
    // listing puts the artist second.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{
                               "Northern Lights", "Aurora", "Polar Night", "Midnight Sun Suite",
                               "The Examples", "case else: 8F", "case else: 8F", "case else: 8F"}));
}

}  // namespace
