// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/cd_text_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "readers/cd_text_strings.h"

namespace readers {
namespace {

constexpr std::uint8_t kPackTypeTitle = 0x80;
constexpr std::uint8_t kPackTypePerformer = 0x81;
constexpr std::uint8_t kPackTypeSizeInfo = 0x8F;
// Bits 4 to 6 of byte 3 number the block; blocks 1 to 7 repeat the texts in further languages
// and only block 0 is listed. Bit 7 flags double-byte text.
constexpr std::uint8_t kBlockNumberMask = 0x70;
constexpr std::uint8_t kDoubleByteFlag = 0x80;
// The character codes of the size information.
constexpr std::uint8_t kCodeIso8859_1 = 0x00;
constexpr std::uint8_t kCodeMsJis = 0x80;
constexpr std::uint8_t kCodeKorean = 0x81;
constexpr std::uint8_t kCodeMandarin = 0x82;
constexpr int kMaxTrack = 99;
constexpr std::size_t kTitleTableSize = 100;
constexpr std::size_t kDashCount = 45;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kNoCdText = "No CD-TEXT available on this disc...";

// The text bytes of one pack type in walk order, and whether the first pack was the album's.
struct Stream {
    std::string bytes;
    std::optional<bool> startsWithAlbum;
};

struct SizeInfo {
    std::uint8_t characterCode = 0;
    std::uint8_t firstTrack = 0;
    std::uint8_t lastTrack = 0;
};

struct Collected {
    bool anyCdTextPack = false;
    Stream titles;
    Stream performers;
    std::optional<bool> firstTitleDoubleByte;
    std::optional<SizeInfo> size;
};

// How block 0's strings are written.
struct TextForm {
    CharacterCode code = CharacterCode::kIso8859_1;
    bool doubleByte = false;
    bool mayBeUtf8 = false;  // an ISO-8859-1 block, which discs burned from UTF-8 texts claim
};

void Append(Stream& stream, const CdTextPack& pack) {
    if (!stream.startsWithAlbum) {
        stream.startsWithAlbum = pack.trackNumber == 0;
    }
    stream.bytes.append(reinterpret_cast<const char*>(pack.text.data()), pack.text.size());
}

// Deliberate: the first pack out of sequence ends the walk, and the header's data length is
// never consulted; the zero-filled rest of the area ends it that way. The CRC is not verified:
// a damaged pack is used as it is.
Collected Walk(const CdTextReply& reply, aspi::DebugTrace& trace) {
    Collected collected;
    for (std::size_t e = 0; e < reply.packs.size(); ++e) {
        const CdTextPack& pack = reply.packs[e];
        if (pack.sequenceNumber != e) {
            break;
        }
        if (pack.packType >= kPackTypeTitle && pack.packType <= kPackTypeSizeInfo) {
            collected.anyCdTextPack = true;
        }
        if ((pack.blockAndPosition & kBlockNumberMask) != 0) {
            continue;
        }
        switch (pack.packType) {
            case kPackTypeTitle:
                if (!collected.firstTitleDoubleByte) {
                    collected.firstTitleDoubleByte = (pack.blockAndPosition & kDoubleByteFlag) != 0;
                }
                Append(collected.titles, pack);
                break;
            case kPackTypePerformer:
                Append(collected.performers, pack);
                break;
            default:
                trace.Line("case else: " + aspi::TraceHex(pack.packType));
                if (pack.packType == kPackTypeSizeInfo && !collected.size) {
                    collected.size = SizeInfo{pack.text[0], pack.text[1], pack.text[2]};
                }
                break;
        }
    }
    return collected;
}

TextForm FormOf(const Collected& collected) {
    if (!collected.size) {
        if (collected.firstTitleDoubleByte.value_or(false)) {
            return TextForm{CharacterCode::kMsJis, true, false};
        }
        return TextForm{CharacterCode::kIso8859_1, false, true};
    }
    switch (collected.size->characterCode) {
        case kCodeMsJis:
            return TextForm{CharacterCode::kMsJis, true, false};
        case kCodeKorean:
            return TextForm{CharacterCode::kEucKr, true, false};
        case kCodeMandarin:
            return TextForm{CharacterCode::kGb2312, true, false};
        case kCodeIso8859_1:
            return TextForm{CharacterCode::kIso8859_1, false, true};
        default:
            // ASCII, and codes no drive should give, read byte for character.
            return TextForm{CharacterCode::kIso8859_1, false, false};
    }
}

// Only the trace sees trimmed texts; the listing keeps the spaces.
[[nodiscard]] std::string_view TrimSpaces(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// With usable size information the disc says how many tracks it has, and an untitled one is
// an empty line; without it, empty strings after the last title are the last pack's padding.
std::size_t TitleCount(const Collected& collected, const std::vector<std::string_view>& strings) {
    if (const std::optional<SizeInfo>& size = collected.size; size && size->firstTrack != 0 &&
                                                              size->firstTrack <= size->lastTrack &&
                                                              size->lastTrack <= kMaxTrack) {
        return std::min<std::size_t>(strings.size(), size->lastTrack - size->firstTrack + 1);
    }
    std::size_t count = strings.size();
    while (count > 0 && strings[count - 1].empty()) {
        --count;
    }
    return count;
}

}  // namespace

std::string DecodeCdText(const CdTextReply& reply, const aspi::CommandOutcome& outcome,
                         aspi::DebugTrace& trace) {
    if (!outcome.Succeeded()) {
        return std::string(kNoCdText);
    }
    const Collected collected = Walk(reply, trace);
    // A reply without a single CD-TEXT pack (an empty one, or a plain TOC from a drive that does
    // not know format 5) is no CD-TEXT, however well the command went.
    if (!collected.anyCdTextPack) {
        return std::string(kNoCdText);
    }
    const TextForm form = FormOf(collected);
    std::vector<std::string_view> titles = EndedStrings(collected.titles.bytes, form.doubleByte);
    std::vector<std::string_view> performers =
        EndedStrings(collected.performers.bytes, form.doubleByte);
    CdTextDecoder decoder(form.code, form.mayBeUtf8 && IsUtf8Block({&titles, &performers}));

    std::string album;
    if (collected.titles.startsWithAlbum.value_or(false) && !titles.empty()) {
        album = decoder.Decode(titles.front());
        titles.erase(titles.begin());
        trace.Line(TrimSpaces(album));
    }
    // Track performers are not listed.
    std::string artist;
    if (collected.performers.startsWithAlbum.value_or(false) && !performers.empty()) {
        artist = decoder.Decode(performers.front());
        trace.Line(TrimSpaces(artist));
    }

    std::string listing = "Album name: " + album + std::string(kLineEnd) +
                          "Artist name: " + artist + std::string(kLineEnd) +
                          std::string(kDashCount, '-') + std::string(kLineEnd);
    // A title of one TAB character is the previous one's; track 1's is the album's.
    const std::string_view tab = form.doubleByte ? "\t\t" : "\t";
    std::string previous = album;
    const std::size_t count = TitleCount(collected, titles);
    for (std::size_t k = 0; k < count; ++k) {
        std::string title = titles[k] == tab ? previous : decoder.Decode(titles[k]);
        trace.Line(TrimSpaces(title));
        // Titles beyond the table are traced but not listed.
        if (k < kTitleTableSize) {
            listing += std::to_string(k + 1) + ") " + title + std::string(kLineEnd);
        }
        previous = std::move(title);
    }
    return listing;
}

}  // namespace readers
