// The "disc" object of a bus file: a disc given inline, track by track.
#include <variant>

#include "shim/cd_text_encoder.h"
#include "shim/drive_file.h"

namespace shim {
namespace {

using Json = nlohmann::json;

// Builds a DiscDescription from one JSON object. ReadDisc wraps the object in an ObjectReader, and
// ReadInlineDisc collects the track list and, in a CdTextSheet, the texts; the sheet is encoded
// into a CD-TEXT reply only at the end, if nothing has failed. Faults go to the one LoadFault
// shared by the disc's reader and the track readers, so a caller has to check it before using the
// returned disc, which may be only partly filled.
constexpr std::size_t kMaxTextLength = 4096;  // far more than 256 packs can carry anyway
constexpr std::uint8_t kDataTrackControl = 0x04;

struct TextKey {
    const char* key;
    CdTextKind kind;
};

constexpr TextKey kAlbumTexts[] = {
    {"title", CdTextKind::kTitle},           {"performer", CdTextKind::kPerformer},
    {"songwriter", CdTextKind::kSongwriter}, {"composer", CdTextKind::kComposer},
    {"arranger", CdTextKind::kArranger},     {"message", CdTextKind::kMessage},
    {"discId", CdTextKind::kDiscId},         {"genre", CdTextKind::kGenre},
    {"upcEan", CdTextKind::kUpcIsrc},
};

constexpr TextKey kTrackTexts[] = {
    {"title", CdTextKind::kTitle},           {"performer", CdTextKind::kPerformer},
    {"songwriter", CdTextKind::kSongwriter}, {"composer", CdTextKind::kComposer},
    {"arranger", CdTextKind::kArranger},     {"message", CdTextKind::kMessage},
    {"isrc", CdTextKind::kUpcIsrc},
};

template <std::size_t N>
void ReadTexts(ObjectReader& reader, const TextKey (&keys)[N], std::size_t index,
               CdTextSheet& sheet) {
    for (const TextKey& key : keys) {
        if (auto text = reader.Text(key.key, kMaxTextLength)) {
            sheet.Set(key.kind, index, std::move(*text));
        }
    }
}

// A missing key and a malformed value both record a fault and give nothing, so an empty result
// means the fault is already set.
std::optional<Msf> ReadMsf(ObjectReader& reader, std::string_view key) {
    const Json* value = reader.Take(key);
    if (value == nullptr) {
        reader.Fail(key, "is missing");
        return std::nullopt;
    }
    const std::optional<Msf> msf =
        value->is_string() ? ParseMsf(value->get<std::string>()) : std::nullopt;
    if (!msf) {
        reader.Fail(key, "must be \"MM:SS:FF\" with seconds below 60 and frames below 75");
    }
    return msf;
}

// The packs of the sheet as a whole reply, or nothing when there is no text.
std::vector<std::uint8_t> CdTextReplyFor(const CdTextSheet& sheet, ObjectReader& reader) {
    if (!sheet.HasText()) {
        return {};
    }
    auto packs = EncodeCdText(sheet);
    if (const auto* reason = std::get_if<std::string>(&packs)) {
        reader.Fault().Set(reader.Pointer(), *reason);
        return {};
    }
    return CdTextReplyOf(std::get<std::vector<CdTextPack>>(packs));
}

DiscDescription ReadInlineDisc(ObjectReader& reader) {
    DiscDescription disc;
    CdTextSheet sheet;
    const auto firstTrack = static_cast<std::uint8_t>(reader.Integer("firstTrack", 1, 99, 1));
    const Json* tracks = reader.Array("tracks");
    if (tracks == nullptr && !reader.Fault().Failed()) {
        reader.Fail("tracks", "is missing");
    }
    const std::size_t count = tracks == nullptr ? 0 : tracks->size();
    // With firstTrack 98, three tracks would end at 98 + 3 - 1 = 100 and are refused; the message
    // then allows 1 to 2.
    if (tracks != nullptr && (count == 0 || firstTrack + count - 1 > 99)) {
        reader.Fail("tracks", "must hold 1 to " + std::to_string(100 - firstTrack) +
                                  " tracks, so that none is numbered above 99");
    }
    sheet.firstTrack = firstTrack;
    // The clamp matters for a list already refused above: 300 tracks cast straight to a byte would
    // wrap to 44.
    sheet.trackCount = static_cast<std::uint8_t>(std::min<std::size_t>(count, 99));
    ReadTexts(reader, kAlbumTexts, 0, sheet);
    // A recorded fault ends the loop, and a refused track count keeps it from starting.
    for (std::size_t i = 0; i < count && !reader.Fault().Failed(); ++i) {
        ObjectReader track((*tracks)[i], reader.PointerOf("tracks") + "/" + std::to_string(i),
                           reader.Fault());
        const std::optional<Msf> start = ReadMsf(track, "start");
        const bool data = track.Bool("data", false);
        // Index 0 holds the album's texts, so the track at i goes in at i + 1, whatever number
        // firstTrack gives it.
        ReadTexts(track, kTrackTexts, i + 1, sheet);
        track.RejectUnknownKeys();
        if (!start) {
            break;
        }
        // An equal start is refused too, so the starts of the tracks strictly increase.
        if (!disc.tracks.empty() && start->Frames() <= disc.tracks.back().start.Frames()) {
            track.Fail("start", "must come after the start of the track before");
        }
        disc.tracks.push_back(TocTrack{static_cast<std::uint8_t>(firstTrack + i), *start,
                                       data ? kDataTrackControl : std::uint8_t{0}});
    }
    const std::optional<Msf> leadOut = ReadMsf(reader, "leadOut");
    if (leadOut) {
        disc.leadOut = *leadOut;
        if (!disc.tracks.empty() && leadOut->Frames() <= disc.tracks.back().start.Frames()) {
            reader.Fail("leadOut", "must come after the start of the last track");
        }
    }
    // Encoding can itself fail, in which case the fault is set on the disc object as a whole
    // rather than on one key.
    if (!reader.Fault().Failed()) {
        disc.cdTextReply = CdTextReplyFor(sheet, reader);
    }
    return disc;
}

}  // namespace

std::optional<DiscDescription> ReadDisc(const Json& value, const std::string& pointer,
                                        LoadFault& fault, const DriveContext&) {
    ObjectReader reader(value, pointer, fault);
    DiscDescription disc = ReadInlineDisc(reader);
    reader.RejectUnknownKeys();
    return disc;
}

}  // namespace shim
