// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/cd_text_blocks_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "aspi/command_labels.h"
#include "readers/cd_text_languages.h"
#include "readers/cd_text_strings.h"
#include "readers/cdbs.h"
#include "readers/plain_toc_answer.h"
#include "readers/reply_bytes.h"
#include "wire/cd_text_crc.h"
#include "wire/cd_text_pack_types.h"
#include "wire/mmc_layouts.h"

namespace readers {
namespace {

constexpr int kMaxTrack = 99;
constexpr std::size_t kGenreCodeBytes = 2;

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

// The packs of one block in the order of their sequence numbers, and the numbers its size
// information or its neighbours say it has but the reply lacks.
struct RawBlock {
    std::vector<mmc::CdTextPack> packs;
    std::set<int> missing;
};

// A stretch of one pack type's packs with none missing between them: its bytes, the track its
// first byte belongs to, and whether that byte is the start of its string.
struct Run {
    std::string bytes;
    int firstTrack = 0;
    bool startsString = true;
};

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

int BlockOf(const mmc::CdTextPack& pack) {
    return pack.blockAndPosition >> mmc::kPackBlockShift & mmc::kPackBlockMask;
}

// Drives that do not pass the CRC on give zeros in its place.
bool CrcHolds(const mmc::CdTextPack& pack) {
    if (pack.crc.Get() == 0) {
        return true;
    }
    std::array<std::uint8_t, mmc::kCdTextCrcCoveredBytes> covered{};
    std::memcpy(covered.data(), &pack, covered.size());
    return mmc::CdTextPackCrc(covered) == pack.crc.Get();
}

// The three size-information packs, when all of them are there one after another.
std::optional<mmc::CdTextSizeInfo> SizeInfoOf(const std::vector<mmc::CdTextPack>& packs) {
    std::string bytes;
    int next = -1;
    for (const mmc::CdTextPack& pack : packs) {
        if (pack.packType != mmc::kPackSizeInfo) {
            continue;
        }
        if (next >= 0 && pack.sequenceNumber != next) {
            return std::nullopt;
        }
        next = pack.sequenceNumber + 1;
        bytes.append(reinterpret_cast<const char*>(pack.text.data()), pack.text.size());
    }
    if (bytes.size() != sizeof(mmc::CdTextSizeInfo)) {
        return std::nullopt;
    }
    return ReadWire<mmc::CdTextSizeInfo>(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

// The sequence numbers a block runs over: as its size information counts its packs and names
// its last, and at least those the reply holds.
std::set<int> MissingOf(int number, const std::vector<mmc::CdTextPack>& packs) {
    int first = packs.front().sequenceNumber;
    int last = packs.back().sequenceNumber;
    if (const auto size = SizeInfoOf(packs)) {
        int count = 0;
        for (const std::uint8_t ofType : size->packCounts) {
            count += ofType;
        }
        const int end = size->lastSequence[static_cast<std::size_t>(number)];
        if (count > 0 && count - 1 <= end) {
            first = std::min(first, end - count + 1);
            last = std::max(last, end);
        }
    }
    std::set<int> missing;
    auto pack = packs.begin();
    for (int sequence = first; sequence <= last; ++sequence) {
        if (pack != packs.end() && pack->sequenceNumber == sequence) {
            ++pack;
        } else {
            missing.insert(sequence);
        }
    }
    return missing;
}

std::string Damage(int block, const std::set<int>& missing) {
    std::string text =
        "block " + std::to_string(block) + (missing.size() == 1 ? ": pack " : ": packs ");
    bool first = true;
    for (const int sequence : missing) {
        text += (first ? "" : ", ") + std::to_string(sequence);
        first = false;
    }
    return text + " missing; the texts they held are null";
}

// The packs by block, each in sequence order; packs whose CRC fails are counted and left out,
// a sequence number given twice is taken once.
std::map<int, RawBlock> Collect(std::span<const mmc::CdTextPack> packs, CdText& result) {
    std::map<int, RawBlock> blocks;
    int badCrc = 0;
    for (const mmc::CdTextPack& pack : packs) {
        if (!CrcHolds(pack)) {
            ++badCrc;
            continue;
        }
        blocks[BlockOf(pack)].packs.push_back(pack);
    }
    if (badCrc > 0) {
        result.damage.push_back(std::to_string(badCrc) + (badCrc == 1 ? " pack" : " packs") +
                                " with a bad CRC left out");
    }
    for (auto& [number, block] : blocks) {
        auto& list = block.packs;
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.sequenceNumber < b.sequenceNumber;
        });
        list.erase(std::unique(list.begin(), list.end(),
                               [](const auto& a, const auto& b) {
                                   return a.sequenceNumber == b.sequenceNumber;
                               }),
                   list.end());
        block.missing = MissingOf(number, list);
        if (!block.missing.empty()) {
            result.damage.push_back(Damage(number, block.missing));
        }
    }
    return blocks;
}

// One pack type's packs of a block cut where packs are missing between them.
std::vector<Run> RunsOf(const RawBlock& block, std::uint8_t type) {
    std::vector<Run> runs;
    int previous = -1;
    for (const mmc::CdTextPack& pack : block.packs) {
        if (pack.packType != type) {
            continue;
        }
        const bool joined = previous >= 0 && block.missing.lower_bound(previous) ==
                                                 block.missing.lower_bound(pack.sequenceNumber);
        if (!joined) {
            runs.push_back(Run{{},
                               pack.trackNumber & ~mmc::kPackExtensionBit,
                               (pack.blockAndPosition & mmc::kPackPositionMask) == 0});
        }
        runs.back().bytes.append(reinterpret_cast<const char*>(pack.text.data()), pack.text.size());
        previous = pack.sequenceNumber;
    }
    return runs;
}

// The whole strings of one pack type by track number (0: the album), undecoded. A string whose
// start or end was in a missing pack is left out; so is a TAB whose previous string was.
std::map<int, std::string> RawStringsOf(const std::vector<Run>& runs, bool doubleByte) {
    std::map<int, std::string> byTrack;
    for (const Run& run : runs) {
        int track = run.firstTrack;
        bool whole = run.startsString;
        for (const std::string_view raw : EndedStrings(run.bytes, doubleByte)) {
            if (track > kMaxTrack) {
                break;
            }
            if (whole) {
                byTrack[track] = std::string(raw);
            }
            whole = true;
            ++track;
        }
    }
    return byTrack;
}

CdTextBlock DecodeBlock(int number, const RawBlock& raw,
                        const std::optional<mmc::CdTextSizeInfo>& anySize) {
    CdTextBlock block;
    block.block = number;
    const std::optional<mmc::CdTextSizeInfo> size = SizeInfoOf(raw.packs);
    bool doubleByte = false;
    if (const auto title =
            std::find_if(raw.packs.begin(), raw.packs.end(),
                         [](const auto& p) { return p.packType == mmc::kPackTitle; });
        title != raw.packs.end()) {
        doubleByte = (title->blockAndPosition & mmc::kPackDoubleByteBit) != 0;
    }
    if (size) {
        block.characterCode = size->characterCode;
        doubleByte = IsDoubleByteCode(size->characterCode);
    } else {
        block.characterCode = doubleByte ? mmc::kCharacterCodeMsJis : mmc::kCharacterCodeIso8859_1;
    }
    // Every block's size information names the languages of all eight.
    if (const auto& languages = size ? size : anySize) {
        block.languageCode = languages->language[static_cast<std::size_t>(number)];
    }

    std::map<std::uint8_t, std::map<int, std::string>> strings;
    for (std::uint8_t type = mmc::kPackTitle; type <= mmc::kPackUpcIsrc; ++type) {
        strings[type] = RawStringsOf(RunsOf(raw, type), doubleByte && !IsAlwaysSingleByte(type));
    }

    // Whether the block's own texts are UTF-8 is judged over all of them at once.
    bool utf8 = false;
    if (block.characterCode == mmc::kCharacterCodeIso8859_1) {
        std::vector<std::string_view> texts;
        for (std::uint8_t type = mmc::kPackTitle; type <= mmc::kPackMessage; ++type) {
            for (const auto& [track, text] : strings[type]) {
                texts.push_back(text);
            }
        }
        utf8 = IsUtf8Block({&texts});
    }
    CdTextDecoder decoder(ConverterFor(block.characterCode), utf8);
    CdTextDecoder asciiDecoder(CharacterCode::kIso8859_1, false);

    std::map<int, CdTextFields> tracks;
    for (const auto& [type, field] : kTextFields) {
        const bool ascii = IsAlwaysSingleByte(type);
        const bool wide = doubleByte && !ascii;
        const std::string_view tab = wide ? "\t\t" : "\t";
        std::optional<std::string> previous;
        int previousTrack = -1;
        for (const auto& [track, rawText] : strings[type]) {
            std::optional<std::string> text;
            if (rawText != tab) {
                text = (ascii ? asciiDecoder : decoder).Decode(rawText);
            } else if (previous && previousTrack == track - 1) {
                text = previous;
            }
            previous = text;
            previousTrack = track;
            // Empty strings cannot be told from the padding of the last pack: no text.
            if (text && !text->empty()) {
                (track == 0 ? block.album : tracks[track]).*field = *text;
            }
        }
    }
    const auto& discIds = strings[mmc::kPackDiscId];
    if (const auto disc = discIds.find(0); disc != discIds.end() && !disc->second.empty()) {
        block.discId = asciiDecoder.Decode(disc->second);
    }
    if (const auto runs = RunsOf(raw, mmc::kPackGenre);
        runs.size() == 1 && runs.front().startsString &&
        runs.front().bytes.size() >= kGenreCodeBytes) {
        const std::string& bytes = runs.front().bytes;
        const auto code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) << 8 |
                                                     static_cast<std::uint8_t>(bytes[1]));
        const auto texts = EndedStrings(std::string_view(bytes).substr(kGenreCodeBytes), false);
        block.genre =
            CdTextGenre{code, GenreName(code),
                        texts.empty() ? std::string() : asciiDecoder.Decode(texts.front())};
    }

    // With usable size information the disc says which tracks it has; strings past the last
    // are padding.
    int first = 1;
    int last = tracks.empty() ? 0 : tracks.rbegin()->first;
    if (size && size->firstTrack >= 1 && size->firstTrack <= size->lastTrack &&
        size->lastTrack <= kMaxTrack) {
        first = size->firstTrack;
        last = size->lastTrack;
    }
    for (int track = first; track <= last; ++track) {
        const auto found = tracks.find(track);
        block.tracks.push_back(
            CdTextTrack{track, found == tracks.end() ? CdTextFields{} : found->second});
    }
    return block;
}

}  // namespace

ReadResult<CdText> DecodeCdTextBlocks(std::span<const std::uint8_t> reply) {
    const auto header = ReadWire<mmc::CdTextHeader>(reply, 0);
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
    for (std::size_t offset = sizeof(mmc::CdTextHeader);; offset += sizeof(mmc::CdTextPack)) {
        const auto pack = ReadWire<mmc::CdTextPack>(counted, offset);
        if (!pack) {
            break;
        }
        if (pack->packType >= mmc::kFirstPackType && pack->packType <= mmc::kLastPackType) {
            packs.push_back(*pack);
        }
    }
    CdText result;
    const std::map<int, RawBlock> blocks = Collect(packs, result);
    std::optional<mmc::CdTextSizeInfo> anySize;
    for (const auto& [number, raw] : blocks) {
        if (!anySize) {
            anySize = SizeInfoOf(raw.packs);
        }
    }
    for (const auto& [number, raw] : blocks) {
        result.blocks.push_back(DecodeBlock(number, raw, anySize));
    }
    return result;
}

ReadResult<CdText> ReadCdTextBlocks(aspi::CommandContext& context, aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadCdTextEveryBlock, kCdTextReplyBytes,
                         aspi::kReadCdTextLabel, UnlessPlainToc(DecodeCdTextBlocks));
}

}  // namespace readers
