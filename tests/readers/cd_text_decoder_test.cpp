// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "aspi/debug_trace.h"
#include "readers/cd_text_decoder.h"
#include "tests/support/hex_fixture.h"
#include "wire/srb.h"

namespace {

using namespace std::string_literals;
using readers::CdTextReply;
using readers::DecodeCdText;

// Stands for a command that ran without error, so that the reply's content alone decides the
// result.
constexpr aspi::CommandOutcome kCompleted{.status = aspi::SS_COMP};

class RecordingTrace final : public aspi::DebugTrace {
  public:
    // Copies the text, since a string_view may point to a buffer that is gone once the call
    // returns.
    void Line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

struct PackFields {
    std::uint8_t type;
    std::uint8_t track;
    std::string text;  // up to 12 bytes, the rest zero
    // Bit 7 marks double-byte text, bits 4 to 6 give the block and the low bits the character
    // position. The default is single-byte text in block 0.
    std::uint8_t byte3 = 0;
};

// Pack e gets sequence number e. The header's data length stays 0 ("no packs"), so every case
// also shows that the walk does not consult it.
[[nodiscard]] CdTextReply MakeReply(const std::vector<PackFields>& packs) {
    // Starts from zeros, so the slot after the last pack has sequence number 0 where a higher one
    // is due, and the walk ends there. The checksums stay zero too: the expected listings do not
    // depend on them.
    CdTextReply reply{};
    for (std::size_t e = 0; e < packs.size(); ++e) {
        // at() throws if a case has more packs than the reply has room for.
        readers::CdTextPack& pack = reply.packs.at(e);
        pack.packType = packs[e].type;
        pack.trackNumber = packs[e].track;
        pack.sequenceNumber = static_cast<std::uint8_t>(e);
        pack.blockAndPosition = packs[e].byte3;
        // The smaller size keeps the copy inside both buffers; a shorter text leaves the rest of
        // the pack zero, as an encoder's padding would.
        std::memcpy(pack.text.data(), packs[e].text.data(),
                    std::min(packs[e].text.size(), pack.text.size()));
    }
    return reply;
}

// Builds the expected text: both name lines even when the names are empty, a rule of 45 dashes,
// then the titles numbered from 1 by their place in the list and not by the disc's track numbers.
[[nodiscard]] std::string Listing(const std::string& album, const std::string& artist,
                                  const std::vector<std::string>& titles) {
    std::string listing = "Album name: " + album + "\r\nArtist name: " + artist + "\r\n" +
                          std::string(45, '-') + "\r\n";
    for (std::size_t k = 0; k < titles.size(); ++k) {
        listing += std::to_string(k + 1) + ") " + titles[k] + "\r\n";
    }
    return listing;
}

// A stream of one pack type cut into packs as an encoder writes it: 12 bytes a pack, the last
// one padded with zeros. Only the first pack's track number is read.
[[nodiscard]] std::vector<PackFields> StreamPacks(std::uint8_t type, std::uint8_t firstTrack,
                                                  const std::string& stream,
                                                  std::uint8_t byte3 = 0) {
    std::vector<PackFields> packs;
    for (std::size_t offset = 0; offset < stream.size(); offset += 12) {
        // substr stops at the end of the stream, so the last piece may be shorter than twelve
        // bytes; MakeReply pads it.
        packs.push_back({type, firstTrack, stream.substr(offset, 12), byte3});
    }
    return packs;
}

// The first size-information pack: character code, first track, last track.
[[nodiscard]] PackFields SizeInfo(std::uint8_t code, std::uint8_t first, std::uint8_t last) {
    // The braces build the string from a list of characters, which keeps zero bytes. Built from a
    // C string, character code 0x00 would leave it empty.
    return {
        0x8F, 0,
        std::string{static_cast<char>(code), static_cast<char>(first), static_cast<char>(last)}};
}

// Keeps the order of the parts, which matters because MakeReply numbers the packs by their place
// in the joined list.
[[nodiscard]] std::vector<PackFields> Joined(std::vector<std::vector<PackFields>> parts) {
    std::vector<PackFields> packs;
    for (auto& part : parts) {
        packs.insert(packs.end(), part.begin(), part.end());
    }
    return packs;
}

struct CdTextCase {
    const char* name;
    std::vector<PackFields> packs;
    std::string listing;
    // The exact lines in order: first one for each pack of another type met on the walk, then the
    // album, the artist if there is one, and the titles.
    std::vector<std::string> trace;
};

void ExpectCases(const std::vector<CdTextCase>& cases) {
    for (const CdTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh trace for each case, filled by the decode on the next line before its lines are
        // compared.
        RecordingTrace trace;
        EXPECT_EQ(DecodeCdText(MakeReply(c.packs), kCompleted, trace), c.listing);
        EXPECT_EQ(trace.lines, c.trace);
    }
}

// Title packs form one stream and performer packs another, even when they alternate: in the case
// with spaces, the title begun at the end of the first pack goes on after the artist's pack and
// gets three spaces. The block is taken from bits 4 to 6 of byte 3, so 0x8F is still block 0 and
// continues "Zeroth", while 0xF0 is block 7 and is not even traced.
TEST(DecodeCdText, WalksThePacksOfBlockZero) {
    ExpectCases({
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
        {"leading zero stores an empty title",
         {{0x80, 1, "\0Song\0"s}},
         Listing("", "", {"", "Song"}),
         {"", "Song"}},
        {"titles numbered in their order whatever their tracks",
         {{0x80, 7, "Seven\0Three\0"s}},
         Listing("", "", {"Seven", "Three"}),
         {"Seven", "Three"}},
        {"texts keep their spaces, the trace trims them",
         {{0x80, 0, "  Spaced  \0 "s}, {0x81, 0, " Band \0"s}, {0x80, 1, "  \0Song \0"s}},
         Listing("  Spaced  ", " Band ", {"   ", "Song "}),
         {"Spaced", "Band", "", "Song"}},
        {"track performers ignored",
         {{0x81, 0, "Band\0Solo\0Sin"s}, {0x81, 2, "ger\0"s}},
         Listing("", "Band", {}),
         {"Band"}},
        {"a performer stream that starts at a track has no album artist",
         {{0x80, 0, "Album\0One\0"s}, {0x81, 1, "Solo\0Duo\0"s}},
         Listing("Album", "", {"One"}),
         {"Album", "One"}},
        {"a string without its terminator does not count",
         {{0x80, 0, "Album\0One\0Tw"s}},
         Listing("Album", "", {"One"}),
         {"Album", "One"}},
        {"other pack types traced",
         {{0x8F, 0, "\x00\x01\x03"s}, {0x85, 0, "Message\0"s}, {0x80, 1, "T\0"s}},
         Listing("", "", {"T", "", ""}),
         {"case else: 8F", "case else: 85", "T", "", ""}},
        {"blocks 1 to 7 ignored, flag and position bits not",
         {{0x80, 0, "Album\0Zeroth"s},
          {0x80, 1, "Block 1\0"s, 0x10},
          {0x80, 1, "Block 2\0"s, 0x20},
          {0x80, 1, "Block 3\0"s, 0x30},
          {0x80, 0, "Block 4\0"s, 0x40},
          {0x81, 0, "Block 5\0"s, 0x50},
          {0x80, 1, "Block 6\0"s, 0x6F},
          {0x8F, 1, "\x80\x01\x01"s, 0xF0},
          {0x80, 1, " title\0"s, 0x8F}},
         Listing("Album", "", {"Zeroth title"}),
         {"Album", "Zeroth title"}},
    });
}

// Zero padding looks just like a run of empty titles. Without size information the empty titles at
// the end are dropped and those between two texts are kept. With it, the number of titles is last
// - first + 1, so tracks 3 to 4 give two titles and leave out "Three", while tracks 1 to 4 keep an
// empty fourth one. The size information stands behind the titles here, so the titles cannot be
// settled until the walk is over.
TEST(DecodeCdText, EmptyTitlesPaddingAndTheNumberOfTracks) {
    // Seventeen bytes, so the second pack ends in seven zeros of padding that must not become
    // titles.
    const std::string oneNoneThree = "Album\0One\0\0Three\0"s;
    ExpectCases({
        {"an empty title mid-pack keeps the rest of the pack",
         StreamPacks(0x80, 0, oneNoneThree),
         Listing("Album", "", {"One", "", "Three"}),
         {"Album", "One", "", "Three"}},
        {"an empty title at a pack's end",
         StreamPacks(0x80, 1, "Eleven char\0\0Next\0"s),
         Listing("", "", {"Eleven char", "", "Next"}),
         {"Eleven char", "", "Next"}},
        {"the size information counts the tracks, untitled ones too",
         Joined({StreamPacks(0x80, 0, oneNoneThree + "\0"s), {SizeInfo(0x00, 1, 4)}}),
         Listing("Album", "", {"One", "", "Three", ""}),
         {"case else: 8F", "Album", "One", "", "Three", ""}},
        {"no more titles than the size information's tracks",
         Joined({StreamPacks(0x80, 0, "Album\0One\0Two\0Three\0"s), {SizeInfo(0x00, 3, 4)}}),
         Listing("Album", "", {"One", "Two"}),
         {"case else: 8F", "Album", "One", "Two"}},
        {"a disc of one track",
         Joined({StreamPacks(0x80, 0, "Album\0One\0Two\0Three\0"s), {SizeInfo(0x00, 2, 2)}}),
         Listing("Album", "", {"One"}),
         {"case else: 8F", "Album", "One"}},
        {"the last track numbered 99",
         Joined({StreamPacks(0x80, 0, "Album\0One\0Two\0Three\0"s), {SizeInfo(0x00, 98, 99)}}),
         Listing("Album", "", {"One", "Two"}),
         {"case else: 8F", "Album", "One", "Two"}},
    });
    // Size information without a usable track range leaves the padding rule.
    for (const auto& [first, last] :
         std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 3}, {4, 3}, {1, 100}, {0, 0}}) {
        // The four ranges are unusable for different reasons: a first track of 0, a last track
        // before the first, a last track above 99, and no tracks at all.
        SCOPED_TRACE("first " + std::to_string(first) + ", last " + std::to_string(last));
        RecordingTrace trace;
        // The two extra zeros add empty titles to those of the padding; all of them have to go,
        // and the one between "One" and "Three" has to stay.
        EXPECT_EQ(DecodeCdText(MakeReply(Joined({StreamPacks(0x80, 0, oneNoneThree + "\0\0"s),
                                                 {SizeInfo(0x00, first, last)}})),
                               kCompleted, trace),
                  Listing("Album", "", {"One", "", "Three"}));
    }
}

// A repeat copies the text already resolved for the entry before, so a run of TABs carries "Coda"
// on to each track. In double-byte text the mark is a pair of TABs; a TAB followed by a zero is
// another pair and comes out as a TAB and U+FFFD. The trace trims spaces but leaves TABs, which is
// why " \t" is traced as "\t".
TEST(DecodeCdText, ATabRepeatsThePreviousTitle) {
    ExpectCases({
        {"track 1 repeats the album, later tracks the track before",
         StreamPacks(0x80, 0, "Suite\0\t\0Coda\0\t\0\t\0"s),
         Listing("Suite", "", {"Suite", "Coda", "Coda", "Coda"}),
         {"Suite", "Suite", "Coda", "Coda", "Coda"}},
        {"only a title of exactly one TAB",
         StreamPacks(0x80, 1, "A\0\t\t\0 \t\0"s),
         Listing("", "", {"A", "\t\t", " \t"}),
         {"A", "\t\t", "\t"}},
        {"double-byte TAB is two of them",
         Joined(
             {StreamPacks(0x80, 0, "\x96\xe9\0\0\t\t\0\0\t\0\0\0"s, 0x80), {SizeInfo(0x80, 1, 2)}}),
         Listing("夜", "", {"夜", "\t\xEF\xBF\xBD"}),
         {"case else: 8F", "夜", "夜", "\t\xEF\xBF\xBD"}},
    });
}

TEST(DecodeCdText, TextsInTheDiscsCharacterCode) {
    // 夜明け (night's end), 港 (harbour), 紙の提灯 (paper lanterns) in code page 932.
    const std::string yoake = "\x96\xe9\x96\xbe\x82\xaf"s;
    const std::string minato = "\x8d\x60"s;
    const std::string chouchin = "\x8e\x86\x82\xcc\x92\xf1\x93\x94"s;
    // Ends a double-byte string, provided it falls on an even offset.
    const std::string end2 = "\0\0"s;
    // The character code of the size information decides the width and the table, so the Korean
    // and Mandarin cases need no double-byte flag; without size information the flag is enough for
    // MS-JIS. In the case of zeros off the boundary the pairs are A-0, 0-B and 0-0, and only the
    // last one ends the title. UTF-8 is tried for an ISO-8859-1 block or one that names no code,
    // not for ASCII, and one invalid string rules it out for all.
    ExpectCases({
        {"MS-JIS album, artist and titles",
         Joined(
             {StreamPacks(0x80, 0, yoake + end2 + minato + end2 + "\x82\x60\x81\x40"s + end2, 0x80),
              StreamPacks(0x81, 0, chouchin + end2, 0x80),
              {SizeInfo(0x80, 1, 2)}}),
         Listing("夜明け", "紙の提灯", {"港", "Ａ　"}),
         {"case else: 8F", "夜明け", "紙の提灯", "港", "Ａ　"}},
        {"MS-JIS from the double-byte flag without size information",
         StreamPacks(0x80, 0, yoake + end2 + minato + end2, 0x80),
         Listing("夜明け", "", {"港"}),
         {"夜明け", "港"}},
        {"double-byte terminator split across packs",
         StreamPacks(
             0x80, 0,
             "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9"s + end2 + "\x82\xab"s + end2, 0x80),
         Listing("あいうえおか", "", {"き"}),
         {"あいうえおか", "き"}},
        {"zeros off the character boundary end nothing",
         Joined({StreamPacks(0x80, 1, "A\0\0B\0\0"s, 0x80), {SizeInfo(0x80, 1, 1)}}),
         Listing("", "",
                 {"A\xEF\xBF\xBD\xEF\xBF\xBD"
                  "B"}),
         {"case else: 8F",
          "A\xEF\xBF\xBD\xEF\xBF\xBD"
          "B"}},
        {"a pair that is no Shift-JIS becomes one U+FFFD",
         Joined({StreamPacks(0x80, 1, "\x85\x40\x82\xa0"s + end2 + "\xff\xff"s + end2, 0x80),
                 {SizeInfo(0x80, 1, 2)}}),
         Listing("", "", {"\xEF\xBF\xBDあ", "\xEF\xBF\xBD"}),
         {"case else: 8F", "\xEF\xBF\xBDあ", "\xEF\xBF\xBD"}},
        {"Korean",
         Joined({StreamPacks(0x80, 1, "\xc7\xd1\xb1\xb9"s + end2), {SizeInfo(0x81, 1, 1)}}),
         Listing("", "", {"한국"}),
         {"case else: 8F", "한국"}},
        {"Mandarin",
         Joined({StreamPacks(0x80, 1, "\xd6\xd0\xce\xc4"s + end2), {SizeInfo(0x82, 1, 1)}}),
         Listing("", "", {"中文"}),
         {"case else: 8F", "中文"}},
        {"ISO-8859-1, no-break space and C1 control included",
         StreamPacks(0x80, 0, "Caf\xe9\0\xa0\x85\xff\0"s),
         Listing("Café", "", {"\u00a0\u0085ÿ"}),
         {"Café", "\u00a0\u0085ÿ"}},
        {"UTF-8 in an ISO-8859-1 block",
         Joined({StreamPacks(0x80, 0, "Caf\xc3\xa9\0Plain\0"s),
                 StreamPacks(0x81, 0, "Bj\xc3\xb6rk\0"s),
                 {SizeInfo(0x00, 1, 1)}}),
         Listing("Café", "Björk", {"Plain"}),
         {"case else: 8F", "Café", "Björk", "Plain"}},
        {"UTF-8 needs every string valid",
         StreamPacks(0x80, 0, "Caf\xc3\xa9\0Caf\xe9\0"s),
         Listing("CafÃ©", "", {"Café"}),
         {"CafÃ©", "Café"}},
        {"ASCII is read byte for character",
         Joined({StreamPacks(0x80, 1, "Caf\xc3\xa9\0"s), {SizeInfo(0x01, 1, 1)}}),
         Listing("", "", {"CafÃ©"}),
         {"case else: 8F", "CafÃ©"}},
    });
}

TEST(DecodeCdText, ARepliedAreaWithoutCdTextPacksIsNoCdText) {
    const std::string noCdText = "No CD-TEXT available on this disc...";
    // An area of zeros still yields one pack, since number 0 is right for the first slot; its type
    // 0 is traced and the second slot ends the walk. Packs whose types do not belong to CD-TEXT do
    // not make a listing, but size information does, even with no title to show for the track it
    // counts.
    ExpectCases({
        {"all zeros from a completed command", {}, noCdText, {"case else: 0"}},
        {"packs of other types",
         {{0x10, 0, "TOC\0"s}, {0x41, 1, ""s}},
         noCdText,
         {"case else: 10", "case else: 41"}},
        {"size information alone is CD-TEXT",
         {SizeInfo(0x00, 1, 1)},
         Listing("", "", {}),
         {"case else: 8F"}},
    });
    // A plain TOC where CD-TEXT was asked for: its first "pack" is out of sequence.
    CdTextReply toc{};
    // Two descriptors of eight bytes, track 1 and the lead-out. Byte 2, where a pack has its
    // sequence number, holds track number 1 instead of the 0 due in the first pack, so not a
    // single pack is read.
    const std::vector<std::uint8_t> descriptors = {0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
                                                   0x00, 0x10, 0xAA, 0x00, 0x00, 0x00, 0x0C, 0x00};
    std::memcpy(&toc.packs[0], descriptors.data(), descriptors.size());
    RecordingTrace trace;
    EXPECT_EQ(DecodeCdText(toc, kCompleted, trace), noCdText);
}

TEST(DecodeCdText, SequenceNumbersAloneEndTheWalk) {
    CdTextReply reply = MakeReply({{0x80, 0, "Album\0One\0Tw"s}, {0x80, 0, "o\0"s}});
    // With a length of 20 the second pack would be cut off and "Two" would stay without its end;
    // the listing shows that it is read all the same.
    reply.dataLength.Set(2 + 18);  // claims pack 0 only
    RecordingTrace trace;
    EXPECT_EQ(DecodeCdText(reply, kCompleted, trace), Listing("Album", "", {"One", "Two"}));

    // Packs in sequence again after the one out of it are not read either.
    reply = MakeReply({{0x80, 0, "Album\0One\0Tw"s},
                       {0x80, 0, "o\0"s},
                       {0x80, 0, "Three\0"s},
                       {0x81, 0, "Band\0"s}});
    // The walk expects 1 here and stops. Packs 2 and 3 still have the numbers that fit their
    // places, so the missing artist proves that the walk does not resume; "Tw" has lost its end
    // and is dropped.
    reply.packs[1].sequenceNumber = 5;
    // A second trace, because the first one already holds the lines of the decode above.
    RecordingTrace outOfSequence;
    EXPECT_EQ(DecodeCdText(reply, kCompleted, outOfSequence), Listing("Album", "", {"One"}));
    EXPECT_EQ(outOfSequence.lines, (std::vector<std::string>{"Album", "One"}));
}

TEST(DecodeCdText, TitlesBeyondTheTableAreDropped) {
    std::string stream;
    std::vector<std::string> titles;
    // Two titles more than the listing can take. There is no size information, so the limit of 100
    // comes from the table and not from a track count.
    for (int k = 1; k <= 102; ++k) {
        // Starting with a char keeps this a std::string sum, so the zero byte is really appended
        // as the terminator.
        stream += 'T' + std::to_string(k) + '\0';
        if (k <= 100) {
            titles.push_back('T' + std::to_string(k));
        }
    }
    RecordingTrace trace;
    EXPECT_EQ(DecodeCdText(MakeReply(StreamPacks(0x80, 1, stream)), kCompleted, trace),
              Listing("", "", titles));
    // The stream starts at track 1, so there is no album line before the titles and entry 100 is
    // the 101st title.
    ASSERT_EQ(trace.lines.size(), 102U) << "dropped titles are still traced";
    EXPECT_EQ(trace.lines[100], "T101");
    EXPECT_EQ(trace.lines[101], "T102") << "a dropped title leaves nothing behind";
}

TEST(DecodeCdText, FailedCommandGivesTheNoCdTextText) {
    // The packs are good and would give a listing, which shows that the outcome is checked before
    // the reply is looked at.
    const CdTextReply reply = MakeReply({{0x80, 0, "Album\0One\0"s}});
    const aspi::CommandOutcome failed{.status = aspi::SS_ERR,
                                      .haStat = aspi::HASTAT_OK,
                                      .targStat = aspi::STATUS_CHKCOND,
                                      .senseKey = 0x05,
                                      .senseCode = 0x24};
    RecordingTrace trace;
    EXPECT_EQ(DecodeCdText(reply, failed, trace), "No CD-TEXT available on this disc...");
    EXPECT_TRUE(trace.lines.empty()) << "the failure itself is traced where the command ran";
}

TEST(DecodeCdText, ListsBlockZeroOfATwoLanguageDisc) {
    const std::vector<std::uint8_t> bytes = testing_support::LoadHexFixture(
        TOCINFO_SOURCE_DIR "/tests/fixtures/cd_text_two_blocks.hex");
    // The copy below takes sizeof reply bytes from the fixture, so a file of another size has to
    // stop the test here.
    ASSERT_EQ(bytes.size(), sizeof(CdTextReply));
    CdTextReply reply{};
    std::memcpy(&reply, bytes.data(), sizeof reply);

    RecordingTrace trace;
    // The disc's second block holds the same texts in another language, and none of them may show
    // up in the listing.
    EXPECT_EQ(DecodeCdText(reply, kCompleted, trace),
              Listing("Northern Lights", "The Examples",
                      {"Aurora", "Polar Night", "Midnight Sun Suite"}));
    // Three lines for other pack types, one for each size-information pack of block 0; those of
    // block 1 are passed over without a trace.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{
                               "case else: 8F", "case else: 8F", "case else: 8F", "Northern Lights",
                               "The Examples", "Aurora", "Polar Night", "Midnight Sun Suite"}));
}

}  // namespace
