// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/cdtext_blocks_reader.h"

#include <array>
#include <map>
#include <string_view>

#include "readers/cdbs.h"
#include "readers/cdtext_languages.h"
#include "readers/cdtext_strings.h"
#include "readers/reply_bytes.h"
#include "wire/cd_text_pack_types.h"
#include "wire/mmc_layouts.h"

namespace readers {
namespace {

// Turns a READ TOC format 5 reply into one CdTextBlock for each block number found.
// DecodeCdTextBlocks checks the header and splits the counted bytes into packs, Walk joins the
// pack texts into one byte stream per block and pack type, and DecodeBlock cuts the streams into
// strings and spreads them over album and tracks. Strings run on from pack to pack, so they can be
// cut only after the joining. The cut strings are views into the streams, so a RawBlock must
// outlive its decoding.
constexpr int kMaxTrack = 99;
constexpr std::size_t kGenreCodeBytes = 2;

// One pack type's text bytes of a block in walk order, and the track its first pack starts.
struct Stream {
    std::string bytes;
    int firstTrack = 0;
};

struct RawBlock {
    std::map<std::uint8_t, Stream> streams;  // by pack type
    // Taken from the block's first title pack; decides the width only where size information is
    // absent.
    std::optional<bool> firstTitleDoubleByte;
};

using TextField = std::optional<std::string> CdTextFields::*;

constexpr std::array<std::pair<std::uint8_t, TextField>, 7> kTextFields = {{
    {mmc::kPackTitle, &CdTextFields::title},
    {mmc::kPackPerformer, &CdTextFields::performer},
    {mmc::kPackSongwriter, &CdTextFields::songwriter},
    {mmc::kPackComposer, &CdTextFields::composer},
    {mmc::kPackArranger, &CdTextFields::arranger},
    {mmc::kPackMessage, &CdTextFields::message},
    {mmc::kPackUpcIsrc, &CdTextFields::code},
}};

// UPC/EAN and ISRC are ASCII in every block, even a double-byte one.
bool IsAlwaysSingleByte(std::uint8_t packType) {
    return packType == mmc::kPackUpcIsrc || packType == mmc::kPackDiscId ||
           packType == mmc::kPackGenre;
}

bool IsDoubleByteCode(std::uint8_t code) {
    return code == mmc::kCharacterCodeMsJis || code == mmc::kCharacterCodeKorean ||
           code == mmc::kCharacterCodeMandarin;
}

CharacterCode ConverterFor(std::uint8_t code) {
    switch (code) {
        case mmc::kCharacterCodeMsJis:
            return CharacterCode::kMsJis;
        case mmc::kCharacterCodeKorean:
            return CharacterCode::kEucKr;
        case mmc::kCharacterCodeMandarin:
            return CharacterCode::kGb2312;
        default:
            // ASCII, and codes no drive should give, read byte for character.
            return CharacterCode::kIso8859_1;
    }
}

// Stops at the first pack whose sequence number differs from its index. In a zero-filled area,
// pack 0 passes that test but is skipped for its type, and pack 1 ends the walk because 0 is not
// 1.
std::map<int, RawBlock> Walk(std::span<const mmc::CdTextPack> packs) {
    std::map<int, RawBlock> blocks;
    for (std::size_t e = 0; e < packs.size(); ++e) {
        const mmc::CdTextPack& pack = packs[e];
        if (pack.sequenceNumber != e) {
            break;
        }
        if (pack.packType < mmc::kFirstPackType || pack.packType > mmc::kLastPackType) {
            continue;
        }
        // The shift binds tighter than the mask, so the block number is moved down first and then
        // separated from the double-byte bit.
        RawBlock& block =
            blocks[pack.blockAndPosition >> mmc::kPackBlockShift & mmc::kPackBlockMask];
        if (pack.packType == mmc::kPackTitle && !block.firstTitleDoubleByte) {
            block.firstTitleDoubleByte = (pack.blockAndPosition & mmc::kPackDoubleByteBit) != 0;
        }
        // An existing stream is left as it is, so firstTrack stays that of the first pack; the
        // track numbers of later packs are not used.
        auto [stream, added] = block.streams.try_emplace(pack.packType);
        if (added) {
            stream->second.firstTrack = pack.trackNumber & ~mmc::kPackExtensionBit;
        }
        stream->second.bytes.append(reinterpret_cast<const char*>(pack.text.data()),
                                    pack.text.size());
    }
    return blocks;
}

// None when the block has no size packs or their joined bytes are too short for the whole
// structure.
std::optional<mmc::CdTextSizeInfo> SizeInfoOf(const RawBlock& raw) {
    const auto size = raw.streams.find(mmc::kPackSizeInfo);
    if (size == raw.streams.end()) {
        return std::nullopt;
    }
    const auto& bytes = size->second.bytes;
    return ReadWire<mmc::CdTextSizeInfo>(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

// The strings of one stream by track number (0: the album), a TAB being the one before's.
std::map<int, std::string> StringsOf(const Stream& stream, bool doubleByte, CdTextDecoder& decoder,
                                     std::string_view tab) {
    // Tracks are counted by position: with firstTrack 0, the strings "A", "B", "C" belong to the
    // album, track 1 and track 2. Empty strings must stay in the count, or later titles would
    // shift to the wrong track.
    std::map<int, std::string> byTrack;
    int track = stream.firstTrack;
    std::optional<std::string> previous;
    for (const std::string_view raw : EndedStrings(stream.bytes, doubleByte)) {
        if (track > kMaxTrack) {
            break;
        }
        // Since `previous` holds the resolved text, TABs chain: "X", TAB, TAB gives "X" three
        // times. A TAB with nothing before it is decoded as an ordinary character.
        std::string decoded = raw == tab && previous ? *previous : decoder.Decode(raw);
        previous = decoded;
        byTrack[track++] = std::move(decoded);
    }
    return byTrack;
}

CdTextBlock DecodeBlock(int number, const RawBlock& raw) {
    CdTextBlock block;
    block.block = number;
    const std::optional<mmc::CdTextSizeInfo> size = SizeInfoOf(raw);
    bool doubleByte = raw.firstTitleDoubleByte.value_or(false);
    // The character code in the size information overrides the flag in the title pack; without it,
    // double-byte text is taken for MS-JIS.
    if (size) {
        block.languageCode = size->language[static_cast<std::size_t>(number)];
        block.characterCode = size->characterCode;
        doubleByte = IsDoubleByteCode(size->characterCode);
    } else {
        block.characterCode = doubleByte ? mmc::kCharacterCodeMsJis : mmc::kCharacterCodeIso8859_1;
    }

    // Whether the block's own texts are UTF-8 is judged over all of them at once.
    bool utf8 = false;
    if (block.characterCode == mmc::kCharacterCodeIso8859_1) {
        std::vector<std::string_view> texts;
        for (const auto& [type, stream] : raw.streams) {
            // Walk has already dropped types below the first, so the upper bound alone selects the
            // text packs and leaves out disc ID, genre and codes.
            if (type <= mmc::kPackMessage) {
                const auto strings = EndedStrings(stream.bytes, false);
                texts.insert(texts.end(), strings.begin(), strings.end());
            }
        }
        utf8 = IsUtf8Block({&texts});
    }
    CdTextDecoder decoder(ConverterFor(block.characterCode), utf8);
    CdTextDecoder asciiDecoder(CharacterCode::kIso8859_1, false);

    std::map<int, CdTextFields> tracks;
    for (const auto& [type, field] : kTextFields) {
        const auto stream = raw.streams.find(type);
        if (stream == raw.streams.end()) {
            continue;
        }
        const bool ascii = IsAlwaysSingleByte(type);
        const bool wide = doubleByte && !ascii;
        // The TAB mark is as wide as a character, hence two TAB bytes in double-byte text.
        const auto strings =
            StringsOf(stream->second, wide, ascii ? asciiDecoder : decoder, wide ? "\t\t" : "\t");
        for (const auto& [track, text] : strings) {
            // Empty strings cannot be told from the padding of the last pack: no text.
            if (!text.empty()) {
                (track == 0 ? block.album : tracks[track]).*field = text;
            }
        }
    }
    if (const auto disc = raw.streams.find(mmc::kPackDiscId); disc != raw.streams.end()) {
        const auto strings = EndedStrings(disc->second.bytes, false);
        if (!strings.empty() && !strings.front().empty()) {
            block.discId = asciiDecoder.Decode(strings.front());
        }
    }
    if (const auto genre = raw.streams.find(mmc::kPackGenre);
        genre != raw.streams.end() && genre->second.bytes.size() >= kGenreCodeBytes) {
        const std::string& bytes = genre->second.bytes;
        // High byte first: 0x01 0x02 gives 258. The inner casts keep a byte from 0x80 up from
        // being sign-extended.
        const auto code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) << 8 |
                                                     static_cast<std::uint8_t>(bytes[1]));
        // Cut through a string_view, because std::string::substr would make a temporary and leave
        // the views in `strings` dangling.
        const auto strings = EndedStrings(std::string_view(bytes).substr(kGenreCodeBytes), false);
        block.genre =
            CdTextGenre{code, GenreName(code),
                        strings.empty() ? std::string() : asciiDecoder.Decode(strings.front())};
    }

    // With usable size information the disc says which tracks it has; strings past the last
    // are padding.
    int first = 1;
    // Without usable size information the list runs from 1 to the highest track with text; 0
    // leaves it empty.
    int last = tracks.empty() ? 0 : tracks.rbegin()->first;
    if (size && size->firstTrack >= 1 && size->firstTrack <= size->lastTrack &&
        size->lastTrack <= kMaxTrack) {
        first = size->firstTrack;
        last = size->lastTrack;
    }
    // Tracks without text get an entry with empty fields, so the list has no gaps. If the disc
    // names tracks 1 to 10, a text for track 11 is dropped here.
    for (int track = first; track <= last; ++track) {
        const auto found = tracks.find(track);
        block.tracks.push_back(
            CdTextTrack{track, found == tracks.end() ? CdTextFields{} : found->second});
    }
    return block;
}

}  // namespace

ReadResult<std::vector<CdTextBlock>> DecodeCdTextBlocks(std::span<const std::uint8_t> reply) {
    const auto header = ReadWire<mmc::CdTextHeader>(reply, 0);
    // The data length counts from `reserved` on, leaving out its own two bytes: two packs of 18
    // bytes give 2 + 36 = 38 in a reply of 40.
    if (!header || header->dataLength.Get() < sizeof(header->reserved)) {
        return Invalid("invalid reply (no CD-TEXT header)");
    }
    if (auto cut = CutShort(reply, offsetof(mmc::CdTextHeader, reserved), header->dataLength.Get(),
                            sizeof(CdTextReply))) {
        return *cut;
    }
    const std::span<const std::uint8_t> counted =
        CutToLength(reply, offsetof(mmc::CdTextHeader, reserved), header->dataLength.Get());
    std::vector<mmc::CdTextPack> packs;
    // Ends where no whole pack is left, so a partial pack at the end is ignored. A reply with only
    // a header gives an empty list, not a failure.
    for (std::size_t offset = sizeof(mmc::CdTextHeader);; offset += sizeof(mmc::CdTextPack)) {
        const auto pack = ReadWire<mmc::CdTextPack>(counted, offset);
        if (!pack) {
            break;
        }
        packs.push_back(*pack);
    }
    std::vector<CdTextBlock> blocks;
    // The map is ordered, so blocks come out by rising number even if their packs were mixed.
    for (const auto& [number, raw] : Walk(packs)) {
        blocks.push_back(DecodeBlock(number, raw));
    }
    return blocks;
}

ReadResult<std::vector<CdTextBlock>> ReadCdTextBlocks(aspi::CommandContext& context,
                                                      aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadTocMsfFormat5, sizeof(CdTextReply),
                         "ReadTOC format 5: error in IO", DecodeCdTextBlocks);
}

}  // namespace readers
