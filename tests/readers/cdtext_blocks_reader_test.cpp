// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/cdtext_blocks_reader.h"
#include "tests/support/hex_fixture.h"

namespace {

using namespace std::string_literals;
using readers::CdTextBlock;
using readers::CdTextFields;
using readers::DecodeCdTextBlocks;
using Blocks = std::vector<CdTextBlock>;
using Text = std::optional<std::string>;

// Packs as an encoder writes them: each stream cut into 12-byte packs, sequence numbers running
// on over every block, the header's data length counting them all. CRCs stay zero: they are not
// checked.
class PackWriter {
  public:
    // Cuts `bytes` into pieces of 12 and wraps each in an 18-byte pack: four header bytes, twelve
    // of text and two for the CRC. Every pack of a stream carries the same `firstTrack`, also
    // where a later track's text is already running. An empty `bytes` writes no pack.
    void Stream(std::uint8_t type, std::uint8_t firstTrack, const std::string& bytes,
                std::uint8_t block = 0, bool doubleByte = false) {
        for (std::size_t offset = 0; offset < bytes.size(); offset += 12) {
            std::vector<std::uint8_t> pack(18, 0);
            pack[0] = type;
            pack[1] = firstTrack;
            // The number of packs written so far, so it has to be taken before this pack is
            // appended. The first pack gets 0, the next 1, across streams and blocks alike.
            pack[2] = static_cast<std::uint8_t>(m_packs.size() / 18);
            // The top bit marks double-byte text and the block number sits in the bits from 4 up.
            // Block 1 with double-byte text gives 0x90. The low four bits stay zero.
            pack[3] = static_cast<std::uint8_t>((doubleByte ? 0x80 : 0) | block << 4);
            const std::string text = bytes.substr(offset, 12);
            // A last piece shorter than 12 bytes leaves the zeros of the fresh pack behind it as
            // padding.
            std::copy(text.begin(), text.end(), pack.begin() + 4);
            m_packs.insert(m_packs.end(), pack.begin(), pack.end());
        }
    }
    // The three size-information packs: code, first and last track, languages of blocks 0-7.
    void SizeInfo(std::uint8_t code, std::uint8_t first, std::uint8_t last,
                  const std::string& languages, std::uint8_t block = 0) {
        // 36 bytes make exactly three packs once Stream cuts them.
        std::string bytes(36, '\0');
        bytes[0] = static_cast<char>(code);
        bytes[1] = static_cast<char>(first);
        bytes[2] = static_cast<char>(last);
        // Overwrites as many bytes as it inserts, so the size stays 36 as long as there are at
        // most eight languages. Block 0's language lands at byte 28, block 1's at 29.
        bytes.replace(28, languages.size(), languages);
        Stream(0x8F, 0, bytes, block);
    }
    // The reply has room for 256 packs however few were written, and the rest is zeros. A decoder
    // therefore has to stop by the data length, not by the end of the buffer. More than 256 packs
    // would not fit.
    [[nodiscard]] std::vector<std::uint8_t> Reply() const {
        std::vector<std::uint8_t> reply(4 + 256 * 18, 0);
        // The length leaves out its own two bytes but counts the two header bytes after them,
        // hence the 2. One pack gives 20, two give 38.
        const std::size_t length = m_packs.size() + 2;
        reply[0] = static_cast<std::uint8_t>(length >> 8);
        reply[1] = static_cast<std::uint8_t>(length);
        std::copy(m_packs.begin(), m_packs.end(), reply.begin() + 4);
        return reply;
    }

  private:
    std::vector<std::uint8_t> m_packs;
};

// A failed decode is recorded without ending the test and comes back as an empty list, so callers
// assert the block count before they index into it.
Blocks Decode(const std::vector<std::uint8_t>& reply) {
    auto decoded = DecodeCdTextBlocks(reply);
    if (auto* problem = std::get_if<readers::ReadFailure>(&decoded)) {
        ADD_FAILURE() << problem->text;
        return {};
    }
    return std::get<Blocks>(std::move(decoded));
}

TEST(DecodeCdTextBlocks, ReadsEveryFieldOfTheAlbumAndEachTrack) {
    PackWriter writer;
    writer.Stream(0x80, 0, "Album\0One\0\t\0"s);  // track 2's title repeats track 1's
    // These 13 bytes take two packs: the NUL that ends "Ben" is alone in the second, so a text has
    // to be carried over the pack boundary. The `s` suffix keeps the embedded NULs, where a plain
    // literal would end at the first.
    writer.Stream(0x81, 0, "Band\0Ann\0Ben\0"s);
    writer.Stream(0x82, 1, "Sw1\0Sw2\0"s);  // no album songwriter: starts at track 1
    // The two empty strings hold the places of tracks 1 and 2, which are expected to have no
    // composer.
    writer.Stream(0x83, 0, "Comp\0\0\0"s);
    writer.Stream(0x84, 2, "Arr2\0"s);
    writer.Stream(0x85, 0, "Hello\0"s);
    writer.Stream(0x86, 0, "XY-123\0"s);
    // A genre starts with a two-byte code, high byte first, here 5. The literal is split because
    // "B" and "a" are hexadecimal digits and would otherwise be taken into the \x05 escape.
    writer.Stream(0x87, 0,
                  "\x00\x05"
                  "Baroque\0"s);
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
    ASSERT_TRUE(block.genre);
    EXPECT_EQ(block.genre->code, 5);
    EXPECT_EQ(block.genre->name, "Classical");
    EXPECT_EQ(block.genre->text, "Baroque");
    ASSERT_EQ(block.tracks.size(), 2U);
    const CdTextFields& one = block.tracks[0].fields;
    const CdTextFields& two = block.tracks[1].fields;
    EXPECT_EQ(block.tracks[1].number, 2);
    EXPECT_EQ(one.title, "One");
    // Track 2's stored text is a single TAB, which stands for the text of the track before it.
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
    const Blocks blocks = Decode(testing_support::LoadHexFixture(
        TOCINFO_SOURCE_DIR "/tests/fixtures/cdtext_two_blocks.hex"));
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

// The character code in the size information decides how a block's text is read, but bytes that
// are valid UTF-8 are expected to come through as UTF-8 even under code 0x00.
TEST(DecodeCdTextBlocks, TextsInEachBlocksCharacterCode) {
    PackWriter writer;
    // Block 0 says ISO-8859-1 but holds UTF-8; block 1 is MS-JIS, double-byte, with a
    // double-byte TAB; its ISRCs stay single-byte.
    writer.Stream(0x80, 0, "Caf\xC3\xA9\0Cr\xC3\xA8me\0"s);
    // Both blocks' size information lists the languages of both blocks, so each block has to pick
    // the entry at its own number: 0x09 for block 0, 0x69 for block 1.
    writer.SizeInfo(0x00, 1, 1, "\x09\x69");
    // One two-byte character, a two-byte terminator, two TABs that repeat the title for track 1,
    // and another two-byte terminator.
    writer.Stream(0x80, 0, "\x96\xe9\0\0\t\t\0\0"s, 1, true);
    // The double-byte flag is set on this pack too, although its text is single-byte, so the flag
    // alone cannot tell how to split it.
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
    // A lone E9 before a NUL is not valid UTF-8, so this text can only be read as ISO-8859-1.
    latin.Stream(0x80, 0, "Caf\xE9\0"s);
    const Blocks plain = Decode(latin.Reply());
    ASSERT_EQ(plain.size(), 1U);
    EXPECT_EQ(plain[0].album.title, "Café");
    EXPECT_EQ(plain[0].languageCode, std::nullopt);
    EXPECT_TRUE(plain[0].tracks.empty());
}

TEST(DecodeCdTextBlocks, TheWalkEndsAtTheDataLengthOrASequenceGap) {
    PackWriter writer;
    // 16 bytes in two packs: the first ends after "Track ", the second holds "one" and its NUL.
    writer.Stream(0x80, 0, "Album\0Track one\0"s);
    std::vector<std::uint8_t> reply = writer.Reply();
    // Only the low byte needs changing, because the full length of 38 leaves the high byte at
    // zero.
    reply[1] = 2 + 18;  // only the first pack counted
    Blocks blocks = Decode(reply);
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0].album.title, "Album");
    EXPECT_TRUE(blocks[0].tracks.empty()) << "the unended title of the uncounted pack is dropped";

    // A fresh reply brings back the full length, so that only the sequence number can end the
    // walk.
    reply = writer.Reply();
    // Skips the 4-byte header and the first 18-byte pack to reach the third byte of the second,
    // which was 1.
    reply[4 + 18 + 2] = 7;  // the second pack's sequence number
    blocks = Decode(reply);
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_TRUE(blocks[0].tracks.empty());

    EXPECT_TRUE(Decode(PackWriter().Reply()).empty()) << "no packs, no CD-TEXT";
    // Three bytes are less than the four-byte header, which is a failure, unlike a whole header
    // that counts no packs.
    EXPECT_TRUE(std::holds_alternative<readers::ReadFailure>(
        DecodeCdTextBlocks(testing_support::HexBytes("00 01 00"))));
}

}  // namespace
