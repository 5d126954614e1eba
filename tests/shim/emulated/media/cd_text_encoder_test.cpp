// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/media/cd_text_encoder.h"
#include "wire/cd_text_crc.h"

namespace {

using Pack = std::array<std::uint8_t, 18>;
using Texts = std::map<std::uint8_t, std::vector<std::string>>;

// The test's own CRC, bit by bit in the other direction of thought: divide the 16 bytes
// followed by the 16 stored (inverted back) CRC bits; a good pack leaves no remainder.
bool CrcHolds(const Pack& pack) {
    std::uint32_t remainder = 0;
    for (std::size_t i = 0; i < 18; ++i) {
        // The last two bytes are turned back before they enter the division, because a pack stores
        // its CRC inverted. The cast cuts the int that ~ yields back to eight bits.
        const std::uint8_t byte = i < 16 ? pack[i] : static_cast<std::uint8_t>(~pack[i]);
        for (int bit = 7; bit >= 0; --bit) {
            remainder = remainder << 1 | ((byte >> bit) & 1u);
            // Bit 16 is set once the running value is as long as the 17-bit divisor 0x11021. The
            // XOR clears that bit again, so the remainder fits in 16 bits before the next shift.
            if ((remainder & 0x10000) != 0) {
                remainder ^= 0x11021;
            }
        }
    }
    return remainder == 0;
}

// Faults are gathered as text instead of being asserted in the decoder, so that a test can compare
// the list with an empty one and a failure prints all broken packs together.
struct Decoded {
    Texts texts;
    std::vector<std::string> faults;
    Pack sizeInfo[3]{};
    std::size_t packCount = 0;
};

// A small CD-TEXT decoder of block 0, independent of the encoder: texts per pack type, the
// album at index 0, then the tracks in order; every header field is checked on the way.
Decoded Decode(const std::vector<mmc::CdTextPack>& encoded, std::uint8_t firstTrack,
               std::size_t trackCount) {
    Decoded decoded;
    std::map<std::uint8_t, std::string> current;
    std::map<std::uint8_t, std::size_t> track;  // index into the texts of the type
    decoded.packCount = encoded.size();
    for (std::size_t e = 0; e < encoded.size(); ++e) {
        Pack pack;
        // The struct is copied byte by byte as it lies in memory, so the checks below work on the
        // wire layout: type, track, sequence number, block and position, 12 text bytes, two CRC
        // bytes.
        std::memcpy(pack.data(), &encoded[e], pack.size());
        const std::string where = "pack " + std::to_string(e);
        if (!CrcHolds(pack)) {
            decoded.faults.push_back(where + ": CRC");
        }
        // The stored number is one byte while e counts on, so a list longer than 256 packs would
        // show up here as a fault from pack 256 on.
        if (pack[2] != e) {
            decoded.faults.push_back(where + ": sequence number");
        }
        if ((pack[3] & 0xF0) != 0) {
            decoded.faults.push_back(where + ": not block 0 or double-byte");
        }
        const std::uint8_t type = pack[0];
        // Size information is binary and has no texts, tracks or character positions. It must
        // leave the loop here, or its bytes would be read as texts of kind 0x8F and the comparison
        // with the sheet's texts would fail.
        if (type == 0x8F) {
            // These packs use the track byte as their own index, 0 to 2. The test on it keeps a
            // wrong index from writing past the array.
            if (pack[1] < 3) {
                decoded.sizeInfo[pack[1]] = pack;
            }
            continue;
        }
        std::vector<std::string>& texts = decoded.texts[type];
        if (!track.contains(type)) {
            track[type] = 0;
        }
        // A pack's header describes the text that its first byte belongs to, so this is worked out
        // before the bytes are consumed. With firstTrack 1, text 0 gives 0 for the album and text
        // 3 gives track 3.
        const std::size_t expectedTrack = track[type] == 0 ? 0 : firstTrack + track[type] - 1;
        if (pack[1] != expectedTrack) {
            decoded.faults.push_back(where + ": track number " + std::to_string(pack[1]));
        }
        // What earlier packs already brought of the unfinished text is the position, held at 15
        // because the field has four bits. 24 characters sent before give 15, not 24.
        const std::size_t position = std::min<std::size_t>(current[type].size(), 15);
        if ((pack[3] & 0x0F) != position) {
            decoded.faults.push_back(where + ": character position " +
                                     std::to_string(pack[3] & 0x0F));
        }
        // Album-only kinds have one text; the others one for the album and one per track. The
        // zeros that pad the last pack of a kind are no texts.
        const std::size_t wanted = type == 0x86 || type == 0x87 ? 1 : trackCount + 1;
        for (std::size_t i = 4; i < 16 && texts.size() < wanted; ++i) {
            // The first two bytes of a genre are its code, which may be zero, so they are taken as
            // content whatever they hold. Only a zero after them closes the text.
            if (pack[i] != 0 || (type == 0x87 && current[type].size() < 2)) {
                current[type] += static_cast<char>(pack[i]);
                continue;
            }
            texts.push_back(type == 0x87 ? current[type].substr(2) : current[type]);
            current[type].clear();
            ++track[type];
        }
    }
    // A text whose closing zero never came is still in `current` and is missing from the result,
    // so a sheet cut off in the middle shows as a difference in the texts.
    return decoded;
}

// The map's keys are pack types and are cast straight to CdTextKind, which therefore has to use
// the same values. Index 0 of each list is the album, index n track n. Character code and TAB
// setting stay at the sheet's defaults.
shim::CdTextSheet Sheet(std::uint8_t trackCount, Texts texts) {
    shim::CdTextSheet sheet;
    sheet.trackCount = trackCount;
    for (auto& [type, strings] : texts) {
        for (std::size_t i = 0; i < strings.size(); ++i) {
            sheet.Set(static_cast<shim::CdTextKind>(type), i, strings[i]);
        }
    }
    return sheet;
}

// Gives count + 1 texts, the album's first, which is the length a kind with texts per track needs.
std::vector<std::string> Numbered(const std::string& album, int count) {
    std::vector<std::string> texts{album};
    for (int i = 1; i <= count; ++i) {
        texts.push_back("Track " + std::to_string(i));
    }
    return texts;
}

TEST(CdTextEncoder, RoundTripsThroughAnIndependentDecoder) {
    struct Case {
        const char* name;
        std::uint8_t trackCount;
        Texts texts;    // in UTF-8
        Texts written;  // as the packs hold them, when not the same bytes
    };
    // The lengths are chosen around the 12 text bytes of a pack: "Eleven Char" and its zero fill
    // one pack exactly, while "Twelve Chars" leaves its zero to the next. The 99-track sheet has
    // 894 bytes of titles (75 packs) and 887 of performers (74), which with three packs of size
    // information stays under 256.
    const Case cases[] = {
        {"album title only", 1, {{0x80, {"Only An Album", ""}}}, {}},
        {"album title ends on a pack boundary", 2, {{0x80, {"Eleven Char", "A", "B"}}}, {}},
        {"closing zero opens the next pack", 2, {{0x80, {"Twelve Chars", "A", "B"}}}, {}},
        {"a 160-character title", 2, {{0x80, {"Album", std::string(160, 'x'), "After"}}}, {}},
        {"99 tracks", 99, {{0x80, Numbered("Ninety-Nine", 99)}, {0x81, Numbered("Band", 99)}}, {}},
        {"Latin-1 accents",
         2,
         {{0x80, {"Caf\u00e9 M\u00fcller", "Se\u00f1or", "\u00c5ngstr\u00f6m"}},
          {0x81, {"Bj\u00f6rk", "", "\u00df"}}},
         {{0x80, {"Caf\xE9 M\xFCller", "Se\xF1or", "\xC5ngstr\xF6m"}},
          {0x81, {"Bj\xF6rk", "", "\xDF"}}}},
        {"every kind of text",
         2,
         {{0x80, {"Album", "One", "Two"}},
          {0x81, {"Performer", "P1", "P2"}},
          {0x82, {"Songwriter", "S1", ""}},
          {0x83, {"Composer", "", "C2"}},
          {0x84, {"Arranger", "A1", "A2"}},
          {0x85, {"Message", "M1", "M2"}},
          {0x86, {"DISC-0001"}},
          {0x87, {"Ambient"}},
          {0x8E, {"0123456789012", "USXYZ0100001", "USXYZ0100002"}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const shim::CdTextSheet sheet = Sheet(c.trackCount, c.texts);
        const auto encoded = shim::EncodeCdText(sheet);
        // The encoder returns either packs or a fault line, so the alternative is checked first;
        // std::get on the wrong one would throw.
        ASSERT_TRUE(std::holds_alternative<std::vector<mmc::CdTextPack>>(encoded));
        const auto& packs = std::get<std::vector<mmc::CdTextPack>>(encoded);
        const Decoded decoded = Decode(packs, 1, c.trackCount);
        EXPECT_EQ(decoded.faults, std::vector<std::string>());
        EXPECT_EQ(decoded.texts, c.written.empty() ? c.texts : c.written);

        // Size information: ISO-8859-1, tracks 1 to n, pack counts, last sequence, English.
        std::array<std::uint8_t, 36> size{};
        // The size information is one block of 36 bytes spread over the text fields of three
        // packs. Joining them lets the checks below use offsets into the whole block.
        for (int k = 0; k < 3; ++k) {
            std::copy_n(decoded.sizeInfo[k].begin() + 4, 12, size.begin() + 12 * k);
        }
        EXPECT_EQ(size[0], 0x00);
        EXPECT_EQ(size[1], 1);
        EXPECT_EQ(size[2], c.trackCount);
        std::size_t counted = 0;
        // Bytes 4 to 19 count the packs of types 0x80 to 0x8F. For "Only An Album" with one empty
        // track title, 15 bytes make two title packs, so the counts are 2 and 3, their sum is 5
        // and the last sequence number is 4.
        for (int type = 0; type < 16; ++type) {
            counted += size[4 + type];
        }
        EXPECT_EQ(size[4 + 0x0F], 3);
        EXPECT_EQ(counted, packs.size());
        EXPECT_EQ(size[20], packs.size() - 1);
        EXPECT_EQ(size[28], 0x09);
        EXPECT_EQ(packs.back().packType, 0x8F);
    }
}

TEST(CdTextEncoder, PackBoundariesAndPositions) {
    // "Twelve Chars" fills pack 0; its zero opens pack 1, which is still the album's (track 0,
    // 12 characters already sent), then track 1's "A" and track 2's "B".
    const auto encoded = shim::EncodeCdText(Sheet(2, {{0x80, {"Twelve Chars", "A", "B"}}}));
    const auto& packs = std::get<std::vector<mmc::CdTextPack>>(encoded);
    // The texts take 13 + 2 + 2 = 17 bytes with their zeros, hence two title packs, followed by
    // the three of size information.
    ASSERT_EQ(packs.size(), 5u);
    EXPECT_EQ(packs[1].trackNumber, 0);
    EXPECT_EQ(packs[1].blockAndPosition, 12);
    const std::array<std::uint8_t, 12> text = {0, 'A', 0, 'B', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(packs[1].text, text);
    // A long title caps the position at 15.
    const auto longTitle = shim::EncodeCdText(Sheet(1, {{0x80, {std::string(40, 'x'), "T"}}}));
    // The title and its zero are 41 bytes, "T" and its zero two more: 43 bytes in four packs.
    // Packs 1, 2 and 3 begin after 12, 24 and 36 characters, of which the last two no longer fit
    // the field.
    const auto& longPacks = std::get<std::vector<mmc::CdTextPack>>(longTitle);
    EXPECT_EQ(longPacks[1].blockAndPosition, 12);
    EXPECT_EQ(longPacks[2].blockAndPosition, 15);
    EXPECT_EQ(longPacks[3].trackNumber, 0);  // the zero of the title, then "T"
    EXPECT_EQ(longPacks[3].blockAndPosition, 15);
}

// The first title is the album's, so the track count is one less than the list's length. The list
// must not be empty, or the count would wrap around to 255.
shim::CdTextSheet MsJisSheet(std::vector<std::string> titles) {
    shim::CdTextSheet sheet = Sheet(static_cast<std::uint8_t>(titles.size() - 1), {{0x80, titles}});
    sheet.characterCode = shim::CdTextCharacterCode::kMsJis;
    return sheet;
}

using Text = std::array<std::uint8_t, 12>;

TEST(CdTextEncoder, MsJisIsWrittenDoubleByte) {
    // 夜明けの港です (7 characters, 14 bytes) fills pack 0; pack 1 holds its last character, its
    // two zero bytes and 紙 of track 1, at character position 6.
    shim::CdTextSheet sheet = MsJisSheet({"夜明けの港です", "紙"});
    sheet.Set(shim::CdTextKind::kUpcIsrc, 1, "USXYZ0100001");
    const auto encoded = shim::EncodeCdText(sheet);
    ASSERT_TRUE(std::holds_alternative<std::vector<mmc::CdTextPack>>(encoded))
        << std::get<std::string>(encoded);
    const auto& packs = std::get<std::vector<mmc::CdTextPack>>(encoded);
    // The titles take 16 + 4 = 20 bytes, so two packs. The ISRC kind has a lone zero for the album
    // and 13 bytes for track 1, 14 in all, so two more; the size information adds three.
    ASSERT_EQ(packs.size(), 2 + 2 + 3u);
    EXPECT_EQ(packs[0].blockAndPosition, 0x80);
    EXPECT_EQ(packs[0].text,
              (Text{0x96, 0xe9, 0x96, 0xbe, 0x82, 0xaf, 0x82, 0xcc, 0x8d, 0x60, 0x82, 0xc5}));
    EXPECT_EQ(packs[1].trackNumber, 0);
    // The position counts characters, not bytes: pack 0 carried 12 bytes, which are six
    // characters. Bit 7 is the double-byte flag.
    EXPECT_EQ(packs[1].blockAndPosition, 0x80 | 6);
    EXPECT_EQ(packs[1].text, (Text{0x82, 0xb7, 0, 0, 0x8e, 0x86, 0, 0, 0, 0, 0, 0}));
    // The ISRC is a code: single-byte ASCII without the flag.
    EXPECT_EQ(packs[2].packType, 0x8E);
    EXPECT_EQ(packs[2].blockAndPosition, 0);
    // The leading zero is the album's empty text, which keeps the ISRC at track 1. Eleven of its
    // twelve characters fit, and the last one opens the next pack.
    EXPECT_EQ(packs[2].text, (Text{0, 'U', 'S', 'X', 'Y', 'Z', '0', '1', '0', '0', '0', '0'}));
    EXPECT_EQ(packs[4].packType, 0x8F);
    EXPECT_EQ(packs[4].text[0], 0x80) << "the size information's character code";
}

TEST(CdTextEncoder, RepeatedTextsAsTab) {
    struct Case {
        const char* name;
        shim::CdTextSheet sheet;
        std::string stream;  // the title packs' text bytes, up to the first padding
    };
    shim::CdTextSheet single = Sheet(
        4, {{0x80, {"Suite", "Suite", "Coda", "Coda", ""}}, {0x81, {"Band", "Band", "", "", ""}}});
    // The copy is taken before the switch is set, so both sheets have the same texts and differ in
    // tabRepeats alone.
    shim::CdTextSheet withoutTabs = single;
    single.tabRepeats = true;
    shim::CdTextSheet twoBytes = MsJisSheet({"夜", "夜", "港"});
    twoBytes.tabRepeats = true;
    // The expected streams contain zero bytes, so each is built with an explicit length; from the
    // bare literal a std::string would end at the first zero.
    const Case cases[] = {
        {"off by default", withoutTabs, std::string("Suite\0Suite\0Coda\0Coda\0\0", 23)},
        {"track 1 repeats the album, an empty text stays empty", single,
         std::string("Suite\0\t\0Coda\0\t\0\0", 17)},
        {"a double-byte TAB", twoBytes, std::string("\x96\xe9\0\0\t\t\0\0\x8d\x60\0\0", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = shim::EncodeCdText(c.sheet);
        ASSERT_TRUE(std::holds_alternative<std::vector<mmc::CdTextPack>>(encoded));
        std::string stream;
        for (const mmc::CdTextPack& pack : std::get<std::vector<mmc::CdTextPack>>(encoded)) {
            if (pack.packType == 0x80) {
                stream.append(pack.text.begin(), pack.text.end());
            }
        }
        EXPECT_EQ(stream.substr(0, c.stream.size()), c.stream);
        // Whatever follows the expected bytes must be padding. When the stream fills its pack
        // exactly, as the 12 double-byte bytes do, the search starts at the end and finds nothing,
        // which passes too.
        EXPECT_EQ(stream.find_first_not_of('\0', c.stream.size()), std::string::npos);
    }
    // Performers repeat the same way.
    const auto encoded = shim::EncodeCdText(single);
    const auto& packs = std::get<std::vector<mmc::CdTextPack>>(encoded);
    const auto performer = std::find_if(packs.begin(), packs.end(),
                                        [](const auto& pack) { return pack.packType == 0x81; });
    ASSERT_NE(performer, packs.end());
    // Track 1 repeats the album and becomes a TAB. The empty tracks after it stay single zeros
    // although they equal one another, so an empty text is never turned into a TAB.
    EXPECT_EQ(performer->text, (Text{'B', 'a', 'n', 'd', 0, '\t', 0, 0, 0, 0, 0, 0}));
}

TEST(CdTextEncoder, TextsOutsideTheCharacterCodeAreFaults) {
    struct Case {
        const char* name;
        shim::CdTextCharacterCode code;
        Texts texts;
        std::string fault;
    };
    using Code = shim::CdTextCharacterCode;
    // Each fault names the kind, the album or track, the code and the character as a code point,
    // even beyond U+FFFF. The ISRC case shows that codes are held to ASCII although the sheet is
    // MS-JIS.
    const Case cases[] = {
        {"kanji in ISO-8859-1",
         Code::kIso8859_1,
         {{0x80, {"夜", ""}}},
         "the album's title has a character outside ISO-8859-1 (U+591C)"},
        {"an accent in ASCII",
         Code::kAscii,
         {{0x81, {"", "Caf\u00e9"}}},
         "the performer of track 1 has a character outside ASCII (U+00E9)"},
        {"an accent in MS-JIS",
         Code::kMsJis,
         {{0x80, {"\u00e9", ""}}},
         "the album's title has a character outside MS-JIS (U+00E9)"},
        {"a control character in MS-JIS",
         Code::kMsJis,
         {{0x85, {"", "\u591c\a"}}},
         "the message of track 1 has a character that MS-JIS writes in one byte and has no "
         "full-width form of (U+0007)"},
        {"a code beyond ASCII in MS-JIS",
         Code::kMsJis,
         {{0x8E, {"", "\u00c5"}}},
         "the ISRC of track 1 has a character outside ASCII (U+00C5)"},
        {"a character beyond the BMP",
         Code::kIso8859_1,
         {{0x80, {"", "\U0001F3B5"}}},
         "the title of track 1 has a character outside ISO-8859-1 (U+1F3B5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shim::CdTextSheet sheet = Sheet(1, c.texts);
        sheet.characterCode = c.code;
        const auto encoded = shim::EncodeCdText(sheet);
        ASSERT_TRUE(std::holds_alternative<std::string>(encoded));
        EXPECT_EQ(std::get<std::string>(encoded), c.fault);
    }
}

TEST(CdTextEncoder, CrcOfAKnownPack) {
    // Pack 0 of tests/fixtures/cd_text_two_blocks.hex: "Northern Lig", CRC DA FD.
    const std::array<std::uint8_t, 16> bytes = {0x80, 0x00, 0x00, 0x00, 'N', 'o', 'r', 't',
                                                'h',  'e',  'r',  'n',  ' ', 'L', 'i', 'g'};
    // This pins the value itself, high byte first and as the pack stores it, where CrcHolds can
    // only tell that a pack agrees with its own CRC.
    EXPECT_EQ(mmc::CdTextPackCrc(bytes), 0xDAFD);
}

TEST(CdTextEncoder, RefusesMoreThan256Packs) {
    // Titles take 2001 + 882 = 2883 bytes, or 241 packs, and performers 901 + 882 = 1783 bytes, or
    // 149. With the size information that makes 393, more than a one-byte sequence number can
    // count.
    const auto encoded =
        shim::EncodeCdText(Sheet(99, {{0x80, Numbered(std::string(2000, 'a'), 99)},
                                      {0x81, Numbered(std::string(900, 'b'), 99)}}));
    ASSERT_TRUE(std::holds_alternative<std::string>(encoded));
    EXPECT_EQ(std::get<std::string>(encoded), "the CD-TEXT needs 393 packs, more than 256");
}

TEST(CdTextEncoder, ReplyHeaderCountsThePacks) {
    const auto encoded = shim::EncodeCdText(Sheet(1, {{0x80, {"A", "B"}}}));
    const auto& packs = std::get<std::vector<mmc::CdTextPack>>(encoded);
    const std::vector<std::uint8_t> reply = shim::CdTextReplyOf(packs);
    ASSERT_EQ(reply.size(), 4 + 4 * 18u);
    // The length field leaves out its own two bytes: four packs of 18 bytes and the two reserved
    // bytes give 74, in a reply of 76.
    EXPECT_EQ(reply[0] << 8 | reply[1], 4 * 18 + 2);
    EXPECT_EQ(reply[2], 0);
    EXPECT_EQ(reply[3], 0);
    EXPECT_EQ(reply[4], 0x80);
}

}  // namespace
