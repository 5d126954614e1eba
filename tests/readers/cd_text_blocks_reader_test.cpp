// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/cd_text_blocks_reader.h"
#include "readers/plain_toc_answer.h"
#include "tests/support/hex_fixture.h"
#include "wire/cd_text_crc.h"

namespace {

using namespace std::string_literals;
using readers::CdTextBlock;
using readers::CdTextFields;
using readers::DecodeCdTextBlocks;
using Blocks = std::vector<CdTextBlock>;
using Text = std::optional<std::string>;

// Packs as an encoder writes them: each stream cut into 12-byte packs, each pack with the track
// of its first byte and how many characters of that string came before, its CRC, and sequence
// numbers running on over every block (or, with NumberEachBlock, from 0 in each), the header's
// data length counting them all.
class PackWriter {
  public:
    // Walks the stream twelve bytes at a time, tracking which track's string it is in and how far
    // into that string it has come. Both values describe the first byte of the coming pack, so
    // they go into its header before its own text is scanned. Sequence number and last block live
    // in members and carry over between calls, so the order of the Stream and SizeInfo calls is
    // the order of the packs in the reply.
    void Stream(std::uint8_t type, std::uint8_t firstTrack, const std::string& bytes,
                std::uint8_t block = 0, bool doubleByte = false) {
        // Position and terminator are counted in characters: one byte each, or two in a
        // double-byte stream, where a string ends with two zero bytes.
        const std::size_t unit = doubleByte ? 2 : 1;
        std::uint8_t track = firstTrack;
        std::size_t position = 0;  // bytes of the current string before this pack
        for (std::size_t offset = 0; offset < bytes.size(); offset += 12) {
            // The first call also counts as a change of block, since m_lastBlock starts at -1.
            // Going back to a block written earlier would restart its numbers from 0 under
            // NumberEachBlock, so a test writes all streams of one block before the next.
            if (m_lastBlock != block) {
                m_lastBlock = block;
                if (m_eachBlock) {
                    m_sequence = 0;
                }
            }
            // Four header bytes, twelve of text and two of CRC. Starting from zeros pads a last
            // pack that has fewer than twelve bytes of text left.
            std::vector<std::uint8_t> pack(18, 0);
            pack[0] = type;
            pack[1] = track;
            // The number is one byte, so it would wrap to 0 after 255.
            pack[2] = m_sequence++;
            // Bit 7 is the double-byte flag, bits 4 to 6 the block and the low four bits the
            // character position, capped at 15 so that a long string cannot spill into the block
            // bits. A double-byte stream of block 1 starts with 0x90.
            pack[3] = static_cast<std::uint8_t>((doubleByte ? 0x80 : 0) | block << 4 |
                                                std::min<std::size_t>(position / unit, 15));
            const std::string text = bytes.substr(offset, 12);
            std::copy(text.begin(), text.end(), pack.begin() + 4);
            // Scans the real text, not the padding, so the zeros that fill a last pack do not
            // advance the track. A pack's twelve bytes are six whole pairs, so double-byte
            // characters stay aligned from pack to pack. With a unit of 1 both tests look at the
            // same byte.
            for (std::size_t i = 0; i + unit <= text.size(); i += unit) {
                if (text[i] == 0 && text[i + unit - 1] == 0) {
                    ++track;
                    position = 0;
                } else {
                    position += unit;
                }
            }
            // The checksum covers the four header bytes and the text, so it has to be computed
            // after all of them are set and before its own two bytes are stored, high byte first.
            const std::uint16_t crc =
                mmc::CdTextPackCrc(std::span<const std::uint8_t, 16>(pack.data(), 16));
            pack[16] = static_cast<std::uint8_t>(crc >> 8);
            pack[17] = static_cast<std::uint8_t>(crc);
            m_packs.insert(m_packs.end(), pack.begin(), pack.end());
        }
    }
    // The three size-information packs: code, first and last track, the pack counts of this
    // block, the last sequence numbers and the languages of blocks 0-7.
    void SizeInfo(std::uint8_t code, std::uint8_t first, std::uint8_t last,
                  const std::string& languages, std::uint8_t block = 0,
                  const std::string& lastSequences = "", const std::string& counts = "") {
        // Thirty-six bytes are exactly three packs of text. Bytes 4 to 19 take the sixteen pack
        // counts, 20 to 27 the last sequence numbers of the eight blocks and 28 to 35 their
        // languages. An argument shorter than its area leaves the rest zero; one longer would run
        // into the next area, or lengthen the string past three packs.
        std::string bytes(36, '\0');
        bytes[0] = static_cast<char>(code);
        bytes[1] = static_cast<char>(first);
        bytes[2] = static_cast<char>(last);
        bytes.replace(4, counts.size(), counts);
        bytes.replace(20, lastSequences.size(), lastSequences);
        bytes.replace(28, languages.size(), languages);
        // Written without the double-byte flag even for an MS-JIS block, since these are
        // single-byte numbers and no text.
        Stream(0x8F, 0, bytes, block);
    }
    // Has to be called before the first Stream, because the setting is looked at when a block
    // begins.
    void NumberEachBlock() { m_eachBlock = true; }
    [[nodiscard]] std::vector<std::uint8_t> Reply() const {
        // Room for the four-byte header and 256 packs, which is the most a test may write. The
        // area behind the written packs stays zero, so the data length alone tells where they end.
        std::vector<std::uint8_t> reply(4 + 256 * 18, 0);
        // The data length does not count its own two bytes but does count the two header bytes
        // after it: one pack gives 18 + 2 = 20.
        const std::size_t length = m_packs.size() + 2;
        reply[0] = static_cast<std::uint8_t>(length >> 8);
        reply[1] = static_cast<std::uint8_t>(length);
        std::copy(m_packs.begin(), m_packs.end(), reply.begin() + 4);
        return reply;
    }

  private:
    std::vector<std::uint8_t> m_packs;
    std::uint8_t m_sequence = 0;
    // No block has this number, so the first pack written is seen as the start of a block.
    int m_lastBlock = -1;
    bool m_eachBlock = false;
};

// ADD_FAILURE does not stop the test, so a refused reply comes back as an empty CdText. Callers
// therefore assert the number of blocks before they index into them.
readers::CdText DecodeText(const std::vector<std::uint8_t>& reply) {
    auto decoded = DecodeCdTextBlocks(reply);
    if (auto* problem = std::get_if<readers::ReadFailure>(&decoded)) {
        ADD_FAILURE() << problem->text;
        return {};
    }
    return std::get<readers::CdText>(std::move(decoded));
}

// The blocks of a reply that lost nothing.
Blocks Decode(const std::vector<std::uint8_t>& reply) {
    readers::CdText text = DecodeText(reply);
    // Each damage line becomes a test failure of its own, which is why tests that expect damage
    // call DecodeText instead.
    for (const std::string& damage : text.damage) {
        ADD_FAILURE() << damage;
    }
    // A member of a local is not moved implicitly on return; without std::move the blocks would be
    // copied.
    return std::move(text.blocks);
}

// Each pack type feeds one field, and the track number a stream starts at decides who owns its
// first string: the album at 0, otherwise that track. The streams starting at 0, 1 and 2 make the
// absent values below differ from field to field.
TEST(DecodeCdTextBlocks, ReadsEveryFieldOfTheAlbumAndEachTrack) {
    PackWriter writer;
    writer.Stream(0x80, 0, "Album\0One\0\t\0"s);  // track 2's title repeats track 1's
    writer.Stream(0x81, 0, "Band\0Ann\0Ben\0"s);
    writer.Stream(0x82, 1, "Sw1\0Sw2\0"s);  // no album songwriter: starts at track 1
    writer.Stream(0x83, 0, "Comp\0\0\0"s);
    writer.Stream(0x84, 2, "Arr2\0"s);
    writer.Stream(0x85, 0, "Hello\0"s);
    writer.Stream(0x86, 0, "XY-123\0"s);
    // The literal is split because a hex escape takes in all hex digits that follow it: "\x05Ba"
    // would be read as one escape. The two bytes before the text are the genre code, high byte
    // first, hence 5.
    writer.Stream(0x87, 0,
                  "\x00\x05"
                  "Baroque\0"s);
    // The first string is the disc's own code and the later ones belong to the tracks, so track
    // 2's empty string must come out as no code.
    writer.Stream(0x8E, 0, "0012345678905\0USRC17607839\0\0"s);
    writer.SizeInfo(0x00, 1, 2, "\x09");
    const Blocks blocks = Decode(writer.Reply());
    ASSERT_EQ(blocks.size(), 1U);
    const CdTextBlock& block = blocks[0];
    EXPECT_EQ(block.block, 0);
    EXPECT_EQ(block.languageCode, 0x09);
    EXPECT_EQ(block.characterCode, 0x00);
    EXPECT_EQ(block.album.title, "Album");
    EXPECT_EQ(block.album.performer, "Band");
    EXPECT_EQ(block.album.songwriter, std::nullopt);
    EXPECT_EQ(block.album.composer, "Comp");
    EXPECT_EQ(block.album.arranger, std::nullopt);
    EXPECT_EQ(block.album.message, "Hello");
    EXPECT_EQ(block.album.code, "0012345678905");
    EXPECT_EQ(block.discId, "XY-123");
    // Has to be an ASSERT, since the following lines dereference the optional.
    ASSERT_TRUE(block.genre);
    EXPECT_EQ(block.genre->code, 5);
    EXPECT_EQ(block.genre->name, "Classical");
    EXPECT_EQ(block.genre->text, "Baroque");
    ASSERT_EQ(block.tracks.size(), 2U);
    const CdTextFields& one = block.tracks[0].fields;
    const CdTextFields& two = block.tracks[1].fields;
    EXPECT_EQ(block.tracks[1].number, 2);
    EXPECT_EQ(one.title, "One");
    EXPECT_EQ(two.title, "One");
    EXPECT_EQ(one.performer, "Ann");
    EXPECT_EQ(two.performer, "Ben");
    EXPECT_EQ(one.songwriter, "Sw1");
    EXPECT_EQ(two.songwriter, "Sw2");
    EXPECT_EQ(one.composer, std::nullopt) << "an empty string is no text";
    EXPECT_EQ(two.composer, std::nullopt);
    EXPECT_EQ(one.arranger, std::nullopt);
    EXPECT_EQ(two.arranger, "Arr2");
    EXPECT_EQ(one.message, std::nullopt);
    EXPECT_EQ(one.code, "USRC17607839");
    EXPECT_EQ(two.code, std::nullopt);
}

TEST(DecodeCdTextBlocks, ReadsEveryBlockWithItsLanguage) {
    // The source directory is a string literal put in by the build, so the path does not depend on
    // where the test is run.
    const Blocks blocks = Decode(testing_support::LoadHexFixture(
        TOCINFO_SOURCE_DIR "/tests/fixtures/cd_text_two_blocks.hex"));
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0].languageCode, 0x09);
    EXPECT_EQ(blocks[1].languageCode, 0x08);
    EXPECT_EQ(blocks[1].block, 1);
    EXPECT_EQ(blocks[0].album.title, "Northern Lights");
    EXPECT_EQ(blocks[1].album.title, "Nordlichter");
    ASSERT_EQ(blocks[1].tracks.size(), 3U);
    EXPECT_EQ(blocks[0].tracks[2].fields.title, "Midnight Sun Suite");
    EXPECT_EQ(blocks[1].tracks[2].fields.title, "Mitternachtssonne");
    EXPECT_EQ(blocks[1].tracks[0].fields.performer, "Ann");
    EXPECT_EQ(blocks[1].album.performer, "The Examples");
}

TEST(DecodeCdTextBlocks, TextsInEachBlocksCharacterCode) {
    PackWriter writer;
    // Block 0 says ISO-8859-1 but holds UTF-8; block 1 is MS-JIS, double-byte, with a
    // double-byte TAB; its ISRCs stay single-byte.
    writer.Stream(0x80, 0, "Caf\xC3\xA9\0Cr\xC3\xA8me\0"s);
    // The language table lists all blocks and is the same in both; each block's entry is found by
    // its own number, so block 1 gets 0x69.
    writer.SizeInfo(0x00, 1, 1, "\x09\x69");
    // Pairs of bytes: one character, a zero pair, a TAB pair, a zero pair. Track 1 therefore
    // repeats the album's title.
    writer.Stream(0x80, 0, "\x96\xe9\0\0\t\t\0\0"s, 1, true);
    writer.Stream(0x8E, 1, "JPXX01234567\0"s, 1, true);
    writer.SizeInfo(0x80, 1, 1, "\x09\x69", 1);
    const Blocks blocks = Decode(writer.Reply());
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0].album.title, "Café");
    EXPECT_EQ(blocks[0].tracks.at(0).fields.title, "Crème");
    EXPECT_EQ(blocks[1].characterCode, 0x80);
    EXPECT_EQ(blocks[1].languageCode, 0x69);
    EXPECT_EQ(blocks[1].album.title, "夜");
    EXPECT_EQ(blocks[1].tracks.at(0).fields.title, "夜");
    EXPECT_EQ(blocks[1].tracks.at(0).fields.code, "JPXX01234567");

    // Real ISO-8859-1, and a block without size information: its language is not known.
    PackWriter latin;
    // The byte E9 with no continuation bytes after it is not valid UTF-8, so the text is read as
    // ISO-8859-1, unlike block 0 above.
    latin.Stream(0x80, 0, "Caf\xE9\0"s);
    const Blocks plain = Decode(latin.Reply());
    ASSERT_EQ(plain.size(), 1U);
    EXPECT_EQ(plain[0].album.title, "Café");
    EXPECT_EQ(plain[0].languageCode, std::nullopt);
    // Neither size information nor a track text names a track, so none is listed.
    EXPECT_TRUE(plain[0].tracks.empty());
}

TEST(DecodeCdTextBlocks, TheWalkEndsAtTheDataLength) {
    PackWriter writer;
    // Sixteen bytes make two packs: the first ends in "Track " and the second brings "one" with
    // its terminator.
    writer.Stream(0x80, 0, "Album\0Track one\0"s);
    std::vector<std::uint8_t> reply = writer.Reply();
    // The high byte is already 0, as both packs together give only 38.
    reply[1] = 2 + 18;  // only the first pack counted
    const Blocks blocks = Decode(reply);
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0].album.title, "Album");
    EXPECT_TRUE(blocks[0].tracks.empty()) << "the unended title of the uncounted pack is dropped";

    EXPECT_TRUE(Decode(PackWriter().Reply()).empty()) << "no packs, no CD-TEXT";
    // Three bytes cannot hold the four-byte header, which is a failure and not an empty result.
    EXPECT_TRUE(std::holds_alternative<readers::ReadFailure>(
        DecodeCdTextBlocks(testing_support::HexBytes("00 01 00"))));
}

TEST(DecodeCdTextBlocks, EightBlocksWhetherNumberedEachOrRunOn) {
    const std::string languages = "\x09\x08\x0A\x0F\x15\x1B\x69\x75";
    for (const bool eachBlock : {true, false}) {
        SCOPED_TRACE(eachBlock ? "numbered from 0 in each block" : "numbered on across blocks");
        PackWriter writer;
        if (eachBlock) {
            writer.NumberEachBlock();
        }
        std::string lastSequences;
        for (int b = 0; b < 8; ++b) {
            // A block here is one title pack and three size-information packs. Numbered on its own
            // it ends at 3; numbered on, block b ends at 4 * b + 3, so block 7 ends at 31.
            lastSequences += static_cast<char>(eachBlock ? 3 : 4 * b + 3);
        }
        // One counter for each pack type from 0x80 to 0x8F, indexed by the type's low four bits.
        std::string counts(16, '\0');
        counts[0] = 1;   // one title pack
        counts[15] = 3;  // three size-information packs
        for (std::uint8_t b = 0; b < 8; ++b) {
            // The s suffix is needed because the literal starts with a zero byte; as a plain C
            // string it would add nothing, and the album's title would have no end.
            writer.Stream(0x80, 0, "Album " + std::to_string(b) + "\0T\0"s, b);
            writer.SizeInfo(0x00, 1, 1, languages, b, lastSequences, counts);
        }
        const readers::CdText text = DecodeText(writer.Reply());
        // Sequence numbers that start again at 0 must not be taken for repeated or missing packs.
        EXPECT_TRUE(text.damage.empty());
        ASSERT_EQ(text.blocks.size(), 8U);
        for (std::size_t b = 0; b < 8; ++b) {
            EXPECT_EQ(text.blocks[b].block, static_cast<int>(b));
            EXPECT_EQ(text.blocks[b].languageCode, static_cast<std::uint8_t>(languages[b]));
            EXPECT_EQ(text.blocks[b].album.title, "Album " + std::to_string(b));
            ASSERT_EQ(text.blocks[b].tracks.size(), 1U);
            EXPECT_EQ(text.blocks[b].tracks[0].fields.title, "T");
        }
    }
}

// Titles over packs 0-2 (the album's in pack 0, track 1's from pack 0 into 1, track 2's from
// pack 1 into 2, track 3's in pack 2), performers in pack 3, size information in packs 4-6.
std::vector<std::uint8_t> ThreeTrackReply() {
    PackWriter writer;
    // Pack 0 ends with "First ", pack 1 holds "title", its zero and "Second", and pack 2 opens
    // with the zero that ends "Second". Losing pack 1 therefore breaks two titles, while "Third
    // one" lies whole in pack 2.
    writer.Stream(0x80, 0, "Album\0First title\0Second\0Third one\0"s);
    writer.Stream(0x81, 0, "Band\0Ann\0Ben\0"s);
    std::string counts(16, '\0');
    counts[0] = 3;
    counts[1] = 1;
    counts[15] = 3;
    writer.SizeInfo(0x00, 1, 3, "\x09", 0, "\x06", counts);
    return writer.Reply();
}

constexpr std::size_t kPackBytes = 18;

// Works on its own copy of the reply. The later packs move up but keep their sequence numbers, and
// that gap is what shows a pack is gone. The data length shrinks by one pack as well; otherwise it
// would count a slot of zeros behind the last one.
std::vector<std::uint8_t> Without(std::vector<std::uint8_t> reply, std::size_t pack) {
    const auto at = reply.begin() + static_cast<std::ptrdiff_t>(4 + pack * kPackBytes);
    reply.erase(at, at + static_cast<std::ptrdiff_t>(kPackBytes));
    const std::size_t length = (reply[0] << 8 | reply[1]) - kPackBytes;
    reply[0] = static_cast<std::uint8_t>(length >> 8);
    reply[1] = static_cast<std::uint8_t>(length);
    return reply;
}

TEST(DecodeCdTextBlocks, AMissingOrDamagedPackLosesOnlyItsOwnTexts) {
    std::vector<std::uint8_t> swapped = ThreeTrackReply();
    // Exchanges packs 1 and 2 whole, with their sequence numbers and CRCs, so each stays valid and
    // the numbers still tell the order.
    std::swap_ranges(swapped.begin() + 4 + kPackBytes, swapped.begin() + 4 + 2 * kPackBytes,
                     swapped.begin() + 4 + 2 * kPackBytes);
    std::vector<std::uint8_t> badCrc = ThreeTrackReply();
    // Behind the four header bytes this is the second text byte, the "i" of "title". The stored
    // CRC is left as it was and no longer matches.
    badCrc[4 + kPackBytes + 5] ^= 0x20;  // a text byte of pack 1
    const Text none;
    const struct {
        const char* name;
        std::vector<std::uint8_t> reply;
        std::vector<std::string> damage;
        std::vector<Text> titles;      // album, tracks 1-3
        std::vector<Text> performers;  // album, tracks 1-3
    } cases[] = {
        {"packs out of order",
         swapped,
         {},
         {"Album", "First title", "Second", "Third one"},
         {"Band", "Ann", "Ben", none}},
        {"a title pack missing",
         Without(ThreeTrackReply(), 1),
         {"block 0: pack 1 missing; the texts they held are null"},
         {"Album", none, none, "Third one"},
         {"Band", "Ann", "Ben", none}},
        {"a title pack with a bad CRC",
         badCrc,
         {"1 pack with a bad CRC left out",
          "block 0: pack 1 missing; the texts they held are null"},
         {"Album", none, none, "Third one"},
         {"Band", "Ann", "Ben", none}},
        {"the performer pack missing",
         Without(ThreeTrackReply(), 3),
         {"block 0: pack 3 missing; the texts they held are null"},
         {"Album", "First title", "Second", "Third one"},
         {none, none, none, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const readers::CdText text = DecodeText(c.reply);
        EXPECT_EQ(text.damage, c.damage);
        ASSERT_EQ(text.blocks.size(), 1U);
        const CdTextBlock& block = text.blocks[0];
        EXPECT_EQ(block.languageCode, 0x09) << "the size information is whole";
        // The size information names tracks 1 to 3, so all three are listed even when their texts
        // were lost.
        ASSERT_EQ(block.tracks.size(), 3U);
        EXPECT_EQ(block.album.title, c.titles[0]);
        EXPECT_EQ(block.album.performer, c.performers[0]);
        // Entry 0 of both lists is the album, so track k + 1 is compared with entry k + 1. Track 3
        // has no performer in any case, as the stream holds just three names.
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(block.tracks[k].fields.title, c.titles[k + 1]) << "track " << k + 1;
            EXPECT_EQ(block.tracks[k].fields.performer, c.performers[k + 1]) << "track " << k + 1;
        }
    }
}

TEST(DecodeCdTextBlocks, AnMsJisBlockIsDoubleByteWithoutTheFlag) {
    PackWriter writer;
    // Read byte by byte, the two zeros after the first character would end two strings and shift
    // the track's title; the character code in the size information has to settle the width.
    writer.Stream(0x80, 0, "\x96\xe9\0\0\x82\xa0\0\0"s);  // no double-byte flag
    writer.SizeInfo(0x80, 1, 1, std::string(1, 0x69));    // Japanese
    const Blocks blocks = Decode(writer.Reply());
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0].album.title, "夜");
    ASSERT_EQ(blocks[0].tracks.size(), 1U);
    EXPECT_EQ(blocks[0].tracks[0].fields.title, "あ");
}

// Track 99, a disc of one track, a pack's extension bit, the codes of a double-byte block and
// a message that decides, with the other texts, whether a block is UTF-8.
TEST(DecodeCdTextBlocks, EdgesOfTracksPacksAndCharacterCodes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        std::vector<int> tracks;  // the numbers listed
        Text albumTitle;
        Text albumMessage;
        Text lastTitle;  // of the last track listed
        Text lastCode;
    };
    const Text none;
    // Takes a plain function pointer, to which a lambda without captures converts, so each case
    // describes its packs in place and starts from a fresh writer with sequence number 0.
    const auto reply = [](void (*write)(PackWriter&)) {
        PackWriter writer;
        write(writer);
        return writer.Reply();
    };
    const Case cases[] = {
        {"track 99",
         reply([](PackWriter& w) {
             // Starting at track 98 there is no album string, hence no album title. The second
             // title ends at track 99, the highest number a track can have.
             w.Stream(0x80, 98, "Ninety-eight\0Ninety-nine\0"s);
             w.SizeInfo(0x00, 98, 99, "\x09");
         }),
         {98, 99},
         none,
         none,
         "Ninety-nine",
         none},
        {"size information of one track",
         reply([](PackWriter& w) {
             // The single track has no text of its own; it is listed because first and last track
             // are both 1.
             w.Stream(0x80, 0, "Album\0"s);
             w.SizeInfo(0x00, 1, 1, "\x09");
         }),
         {1},
         "Album",
         none,
         none,
         none},
        {"packs with the extension bit in their track byte",
         reply([](PackWriter& w) {
             // 0x81 is the extension bit plus track 1. The titles must land on tracks 1 and 2, so
             // the bit may not count as part of the number.
             w.Stream(0x80, 0x81, "One\0Two\0"s);
             w.SizeInfo(0x00, 1, 2, "\x09");
         }),
         {1, 2},
         none,
         none,
         "Two",
         none},
        // Single-byte ISRCs from an odd offset, where a double-byte reading would pair them
        // wrongly.
        {"ISRCs in an MS-JIS block",
         reply([](PackWriter& w) {
             w.Stream(0x80, 0, "\x96\xe9\0\0"s, 0, true);
             // The album's empty string puts the ISRC at offset 1. Paired from offset 0, its last
             // digit would join the terminator and no zero pair would be found.
             w.Stream(0x8E, 0, "\0JPXX01234567\0"s, 0, true);
             w.SizeInfo(0x80, 1, 1, std::string(1, 0x69));  // Japanese
         }),
         {1},
         "夜",
         none,
         none,
         "JPXX01234567"},
        {"a message that is no UTF-8 beside a title that is",
         reply([](PackWriter& w) {
             w.Stream(0x80, 0, "Caf\xC3\xA9\0"s);
             // One string that is not valid UTF-8 makes the whole block ISO-8859-1, so the title's
             // bytes C3 A9 come out as two characters.
             w.Stream(0x85, 0, "\xE9t\xE9\0"s);
             w.SizeInfo(0x00, 1, 1, "\x09");
         }),
         {1},
         "CafÃ©",
         "été",
         none,
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Blocks blocks = Decode(c.reply);
        ASSERT_EQ(blocks.size(), 1U);
        const CdTextBlock& block = blocks[0];
        std::vector<int> numbers;
        for (const readers::CdTextTrack& track : block.tracks) {
            numbers.push_back(track.number);
        }
        // Stops here on a difference, because back() below needs at least one track.
        ASSERT_EQ(numbers, c.tracks);
        EXPECT_EQ(block.album.title, c.albumTitle);
        EXPECT_EQ(block.album.message, c.albumMessage);
        EXPECT_EQ(block.album.code, none) << "the album has no UPC";
        EXPECT_EQ(block.tracks.back().fields.title, c.lastTitle);
        EXPECT_EQ(block.tracks.back().fields.code, c.lastCode);
    }
}

// In the plain cases the data length fits the header's track range: 2 bytes plus 8 for each track
// and for the lead-out, so tracks 2 to 3 give 2 + 3 * 8 = 26, or 1A. It is the stated length that
// fits, even where the reply was cut short. In the other cases it does not: tracks 1 to 1 need 18,
// but the session information states 10 and the full TOC 13.
TEST(IsPlainToc, TellsThePlainTocFromTheFormatsAskedFor) {
    const struct {
        const char* name;
        const char* hex;
        bool plain;
    } cases[] = {
        {"one data track", "00 12 01 01  00 14 01 00 00 00 02 00  00 14 AA 00 00 00 04 22", true},
        {"two tracks from 2",
         "00 1A 02 03  00 10 02 00 00 00 02 00  00 10 03 00 00 01 02 00"
         "  00 10 AA 00 00 02 02 00",
         true},
        {"cut to the session information's area", "00 1A 01 02  00 10 01 00 00 00 02 00", true},
        {"a track missing", "00 12 01 02  00 14 01 00 00 00 02 00  00 14 AA 00 00 00 04 22", false},
        {"session information", "00 0A 01 01  00 14 01 00 00 00 02 00", false},
        {"a full TOC", "00 0D 01 01  01 14 00 A0 00 00 00 00 01 00 00", false},
        {"CD-TEXT", "00 14 00 00  80 00 00 00 41 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readers::IsPlainToc(testing_support::HexBytes(c.hex)), c.plain);
    }
}

}  // namespace
