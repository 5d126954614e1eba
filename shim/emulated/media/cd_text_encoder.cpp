// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cd_text_encoder.h"

#include <algorithm>
#include <cstring>

#include "shim/emulated/media/cd_text_characters.h"
#include "wire/cd_text_crc.h"

namespace shim {
namespace {

// Turns a sheet of texts into numbered, checksummed packs and wraps such packs in a reply. For
// each kind with any text, EncodeCdText has ItemsOf build terminated byte strings and PackItems
// cut them into packs, appended to one shared vector. The size information follows because it
// holds their counts, and sequence numbers and CRCs come last, over the finished list. A text that
// cannot be encoded, or too many packs, ends the work with a fault and no packs.
constexpr std::uint8_t kMaxCharacterPosition = 15;
constexpr std::uint8_t kDoubleByteFlag = 0x80;
constexpr std::uint8_t kLanguageEnglish = 0x09;
// Genre code 0x0001, "not defined": the sheet names a genre only as text.
constexpr std::uint8_t kGenreNotDefined[] = {0x00, 0x01};

// One text of the stream of a pack type: its bytes with the closing NUL and its track.
struct Item {
    std::uint8_t track = 0;
    std::string bytes;
};

// Disc id, genre and UPC/ISRC are codes: single-byte, in ASCII when the block's texts are
// double-byte, and never repeated by TAB.
bool IsCode(CdTextKind kind) {
    return IsAlbumOnly(kind) || kind == CdTextKind::kUpcIsrc;
}

// How one kind's texts are written: in which characters, and a character's byte count.
struct TextForm {
    CdTextCharacters& characters;
    std::size_t unit = 1;  // 2 in double-byte text, whose terminator and TAB are two bytes
};

// "the album's title", "the performer of track 3": where a fault of the texts lies.
std::string NameOf(CdTextKind kind, std::size_t index) {
    std::string name;
    switch (kind) {
        case CdTextKind::kTitle:
            name = "title";
            break;
        case CdTextKind::kPerformer:
            name = "performer";
            break;
        case CdTextKind::kSongwriter:
            name = "songwriter";
            break;
        case CdTextKind::kComposer:
            name = "composer";
            break;
        case CdTextKind::kArranger:
            name = "arranger";
            break;
        case CdTextKind::kMessage:
            name = "message";
            break;
        case CdTextKind::kDiscId:
            name = "disc id";
            break;
        case CdTextKind::kGenre:
            name = "genre";
            break;
        case CdTextKind::kUpcIsrc:
            name = index == 0 ? "UPC/EAN" : "ISRC";
            break;
    }
    return index == 0 ? "the album's " + name
                      : "the " + name + " of track " + std::to_string(index);
}

// Gives one item for the album and, unless the kind is album-only, one per track, even where the
// text is empty: its terminator alone keeps the texts in step with the tracks. Where `strings` is
// shorter than that, the missing texts count as empty.
std::variant<std::vector<Item>, std::string> ItemsOf(const CdTextSheet& sheet, CdTextKind kind,
                                                     const std::vector<std::string>& strings,
                                                     const TextForm& form) {
    std::vector<Item> items;
    const std::size_t count = IsAlbumOnly(kind) ? 1 : std::size_t{sheet.trackCount} + 1;
    for (std::size_t index = 0; index < count; ++index) {
        Item item;
        item.track = index == 0 ? 0 : static_cast<std::uint8_t>(sheet.firstTrack + index - 1);
        const std::string text = index < strings.size() ? strings[index] : std::string();
        if (kind == CdTextKind::kGenre) {
            // The two code bytes go before the text: "Rock" becomes 00 01 52 6F 63 6B 00.
            item.bytes.assign(std::begin(kGenreNotDefined), std::end(kGenreNotDefined));
        }
        // A text that is not empty came from inside `strings`, so index - 1 is inside it too. The
        // sheet's texts are compared, not the bytes written: three equal titles give the text, a
        // TAB and another TAB.
        if (sheet.tabRepeats && !IsCode(kind) && index > 0 && !text.empty() &&
            text == strings[index - 1]) {
            item.bytes.append(form.unit, '\t');
        } else {
            EncodedText encoded = form.characters.Encode(text);
            if (!encoded.ok) {
                return NameOf(kind, index) + " " + encoded.fault;
            }
            item.bytes += encoded.bytes;
        }
        item.bytes.append(form.unit, '\0');
        items.push_back(std::move(item));
    }
    return items;
}

// The CRC is taken over a copy of the pack's first 16 bytes, so the sequence number and every
// other field must be final by now; a later change would leave the CRC stale.
void Seal(mmc::CdTextPack& pack) {
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &pack, bytes.size());
    pack.crc.Set(mmc::CdTextPackCrc(bytes));
}

// Packs one type's texts 12 bytes a pack; a pack carries the track of its first byte and how
// many characters of that text earlier packs already held.
void PackItems(CdTextKind kind, const std::vector<Item>& items, std::size_t unit,
               std::vector<mmc::CdTextPack>& packs) {
    std::string stream;
    std::vector<std::size_t> starts;
    for (const Item& item : items) {
        starts.push_back(stream.size());
        stream += item.bytes;
    }
    std::size_t item = 0;
    for (std::size_t offset = 0; offset < stream.size(); offset += mmc::kCdTextTextBytes) {
        // Several short texts can begin within one pack, so this may step over more than one. With
        // texts of 3, 2 and 14 bytes, the starts are 0, 3 and 5: the pack at offset 12 goes from
        // the first item straight to the third, at character position 7.
        while (item + 1 < items.size() && starts[item + 1] <= offset) {
            ++item;
        }
        mmc::CdTextPack pack{};
        pack.packType = static_cast<std::uint8_t>(kind);
        pack.trackNumber = items[item].track;
        // The position counts characters, not bytes, and stops at 15: the packs of a long text
        // begun at offset 0 give 0, 12, 15 in single-byte text and 0, 6, 12, 15 in double-byte
        // text.
        pack.blockAndPosition = static_cast<std::uint8_t>(
            std::min<std::size_t>((offset - starts[item]) / unit, kMaxCharacterPosition));
        if (unit == 2) {
            pack.blockAndPosition |= kDoubleByteFlag;
        }
        // The stream's end may fill only part of a pack. The rest stays zero, and the next kind
        // starts in a new pack.
        const std::size_t length = std::min(mmc::kCdTextTextBytes, stream.size() - offset);
        std::memcpy(pack.text.data(), stream.data() + offset, length);
        packs.push_back(pack);
    }
}

}  // namespace

std::variant<std::vector<mmc::CdTextPack>, std::string> EncodeCdText(const CdTextSheet& sheet) {
    std::vector<mmc::CdTextPack> packs;
    mmc::CdTextSizeInfo size{};
    CdTextCharacters texts(sheet.characterCode);
    CdTextCharacters codes(CdTextCharacterCode::kAscii);
    const std::size_t textUnit = sheet.characterCode == CdTextCharacterCode::kMsJis ? 2 : 1;
    for (const auto& [kind, strings] : sheet.texts) {
        const bool any = std::any_of(strings.begin(), strings.end(),
                                     [](const std::string& text) { return !text.empty(); });
        if (!any) {
            continue;
        }
        const TextForm form =
            IsCode(kind) && textUnit == 2 ? TextForm{codes, 1} : TextForm{texts, textUnit};
        auto items = ItemsOf(sheet, kind, strings, form);
        if (const auto* fault = std::get_if<std::string>(&items)) {
            return *fault;
        }
        const std::size_t before = packs.size();
        PackItems(kind, std::get<std::vector<Item>>(items), form.unit, packs);
        // The low four bits of the type choose the slot: 0x80 gives 0 and 0x8E gives 14. The cap
        // keeps the cast in range; a count that large fails the check of the total below.
        size.packCounts[static_cast<std::uint8_t>(kind) & 0x0F] =
            static_cast<std::uint8_t>(std::min<std::size_t>(packs.size() - before, 255));
    }
    constexpr std::size_t kSizePacks = sizeof(mmc::CdTextSizeInfo) / mmc::kCdTextTextBytes;
    const std::size_t total = packs.size() + kSizePacks;
    // This has to come before total - 1 is narrowed to a byte: 256 packs give 255, the highest
    // sequence number a byte holds.
    if (total > mmc::kMaxCdTextPacks) {
        return "the CD-TEXT needs " + std::to_string(total) + " packs, more than " +
               std::to_string(mmc::kMaxCdTextPacks);
    }
    size.characterCode = static_cast<std::uint8_t>(sheet.characterCode);
    size.firstTrack = sheet.firstTrack;
    size.lastTrack = static_cast<std::uint8_t>(sheet.firstTrack + sheet.trackCount - 1);
    size.packCounts[kCdTextSizeInfoType & 0x0F] = kSizePacks;
    size.lastSequence[0] = static_cast<std::uint8_t>(total - 1);
    size.language[0] = kLanguageEnglish;
    std::array<std::uint8_t, sizeof(mmc::CdTextSizeInfo)> sizeBytes{};
    std::memcpy(sizeBytes.data(), &size, sizeof(size));
    for (std::size_t k = 0; k < kSizePacks; ++k) {
        mmc::CdTextPack pack{};
        pack.packType = kCdTextSizeInfoType;
        pack.trackNumber = static_cast<std::uint8_t>(k);  // the size-information packs count 0 to 2
        std::memcpy(pack.text.data(), sizeBytes.data() + k * mmc::kCdTextTextBytes,
                    mmc::kCdTextTextBytes);
        packs.push_back(pack);
    }
    for (std::size_t sequence = 0; sequence < packs.size(); ++sequence) {
        packs[sequence].sequenceNumber = static_cast<std::uint8_t>(sequence);
        Seal(packs[sequence]);
    }
    return packs;
}

std::vector<std::uint8_t> CdTextReplyOf(std::span<const mmc::CdTextPack> packs) {
    mmc::CdTextHeader header{};
    // The length leaves out its own two bytes but counts the header's other two: 4 packs give 4 x
    // 18 + 2 = 74, in a reply of 76 bytes.
    header.dataLength.Set(static_cast<std::uint16_t>(packs.size() * sizeof(mmc::CdTextPack) + 2));
    std::vector<std::uint8_t> reply(sizeof(header) + packs.size() * sizeof(mmc::CdTextPack));
    std::memcpy(reply.data(), &header, sizeof(header));
    // An empty span may have a null data(), which memcpy must not be given even for zero bytes.
    if (!packs.empty()) {
        std::memcpy(reply.data() + sizeof(header), packs.data(),
                    packs.size() * sizeof(mmc::CdTextPack));
    }
    return reply;
}

}  // namespace shim
