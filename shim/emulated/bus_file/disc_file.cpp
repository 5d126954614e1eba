// SPDX-License-Identifier: GPL-3.0-or-later
// The "disc" object of a bus file: a disc given inline, track by track, or by a CUE sheet, with
// its CD-TEXT from its texts or from a raw CD-TEXT file.
#include <algorithm>
#include <iterator>
#include <string_view>
#include <variant>

#include "shim/emulated/bus_file/cue_disc.h"
#include "shim/emulated/bus_file/drive_file.h"
#include "shim/emulated/media/bounded_file.h"
#include "shim/emulated/media/cd_text_encoder.h"
#include "shim/emulated/media/cd_text_file.h"
#include "shim/emulated/media/disc_sessions.h"
#include "shim/emulated/media/index_points.h"
#include "shim/emulated/media/q_codes.h"
#include "text/escape.h"

namespace shim {
namespace {

using Json = nlohmann::json;

// Reads a disc object along one of two paths and returns the disc, or nothing when the tray stays
// empty. ReadDisc takes the keys common to both, then hands over to the inline reader or to the
// CUE reader. Mistakes in the bus file go into the shared LoadFault, which later steps test before
// they go on; trouble in a sheet or a CD-TEXT file becomes a notice instead. Inline texts are
// collected in a CdTextSheet while the tracks are read and encoded only once everything else has
// passed.
constexpr std::size_t kMaxTextLength = 4096;  // far more than 256 packs can carry anyway

struct TextKey {
    const char* key;
    CdTextKind kind;
};

// Also the list of keys that a disc with a CUE sheet must not have.
constexpr TextKey kAlbumTexts[] = {
    {"title", CdTextKind::kTitle},           {"performer", CdTextKind::kPerformer},
    {"songwriter", CdTextKind::kSongwriter}, {"composer", CdTextKind::kComposer},
    {"arranger", CdTextKind::kArranger},     {"message", CdTextKind::kMessage},
    {"discId", CdTextKind::kDiscId},         {"genre", CdTextKind::kGenre},
    {"upcEan", CdTextKind::kUpcIsrc},
};

// The key "cdTextIsrc" sets only the CD-TEXT entry; the track's own code comes from "isrc". It
// shares its kind with the album's "upcEan", and the index alone keeps the two apart.
constexpr TextKey kTrackTexts[] = {
    {"title", CdTextKind::kTitle},           {"performer", CdTextKind::kPerformer},
    {"songwriter", CdTextKind::kSongwriter}, {"composer", CdTextKind::kComposer},
    {"arranger", CdTextKind::kArranger},     {"message", CdTextKind::kMessage},
    {"cdTextIsrc", CdTextKind::kUpcIsrc},
};

struct FlagKey {
    const char* word;
    std::uint8_t control;
};

// As a CUE sheet's FLAGS writes them.
constexpr FlagKey kFlags[] = {
    {"DCP", mmc::kControlCopyPermitted},
    {"PRE", mmc::kControlPreEmphasis},
    {"4CH", mmc::kControlFourChannel},
};

// Combines the words into control bits; an absent array gives 0, and a repeated word changes
// nothing. The data bit is not among them: it comes from the track's "data" key.
std::uint8_t ReadFlags(ObjectReader& reader) {
    const Json* flags = reader.Array("flags");
    std::uint8_t control = 0;
    if (flags == nullptr) {
        return control;
    }
    for (const Json& flag : *flags) {
        const auto* known = std::find_if(
            std::begin(kFlags), std::end(kFlags),
            [&flag](const FlagKey& key) { return flag.is_string() && flag == key.word; });
        if (known == std::end(kFlags)) {
            reader.Fail("flags", R"(must hold only "DCP", "PRE" and "4CH")");
            // One bad word discards the bits found before it.
            return 0;
        }
        control |= known->control;
    }
    return control;
}

// A code of the Q sub-channel, checked by `valid`.
std::string ReadCode(ObjectReader& reader, std::string_view key, bool (*valid)(std::string_view),
                     const char* form) {
    std::optional<std::string> code = reader.Text(key, 64);
    // An absent code is no fault and ends as an empty string, the same value a refused code gives.
    if (code && !valid(*code)) {
        reader.Fail(key, std::string("must be ") + form);
        return {};
    }
    return code.value_or(std::string());
}

// Index 0 stands for the album and 1 upwards for the tracks by position, not by number: with
// firstTrack 5, the texts of track 7 go under index 3.
template <std::size_t N>
void ReadTexts(ObjectReader& reader, const TextKey (&keys)[N], std::size_t index,
               CdTextSheet& sheet) {
    for (const TextKey& key : keys) {
        if (auto text = reader.Utf8Text(key.key, kMaxTextLength)) {
            sheet.Set(key.kind, index, std::move(*text));
        }
    }
}

struct CharacterCodeKey {
    const char* value;
    CdTextCharacterCode code;
};

constexpr CharacterCodeKey kCharacterCodes[] = {
    {"iso-8859-1", CdTextCharacterCode::kIso8859_1},
    {"ascii", CdTextCharacterCode::kAscii},
    {"ms-jis", CdTextCharacterCode::kMsJis},
};

// How the library writes the disc's texts: the character code and TAB for repeated texts.
void ReadTextForm(ObjectReader& reader, CdTextSheet& sheet) {
    if (const Json* value = reader.Take("cdTextCharacterCode")) {
        const auto* known = std::find_if(std::begin(kCharacterCodes), std::end(kCharacterCodes),
                                         [value](const CharacterCodeKey& key) {
                                             return value->is_string() && *value == key.value;
                                         });
        // After a fault the sheet keeps the character code it had.
        if (known == std::end(kCharacterCodes)) {
            reader.Fail("cdTextCharacterCode", R"(must be "iso-8859-1", "ascii" or "ms-jis")");
        } else {
            sheet.characterCode = known->code;
        }
    }
    sheet.tabRepeats = reader.Bool("cdTextTabRepeats", false);
}

// Lets both kinds of disc refuse these keys beside a CD-TEXT file, even when they are given with
// their default values.
bool HasTextForm(const ObjectReader& reader) {
    return reader.Has("cdTextCharacterCode") || reader.Has("cdTextTabRepeats");
}

// Reads a position that must be there: a missing key is a fault, so a caller with an optional
// position asks Has first. An empty result therefore means that a fault has been recorded.
std::optional<Msf> ReadMsf(ObjectReader& reader, std::string_view key) {
    const Json* value = reader.Take(key);
    if (value == nullptr) {
        reader.Fail(key, "is missing");
        return std::nullopt;
    }
    // A value that is not a string takes the same way as a malformed one and gets the same
    // message.
    const std::optional<Msf> msf =
        value->is_string() ? ParseMsf(value->get<std::string>()) : std::nullopt;
    if (!msf) {
        reader.Fail(key, "must be \"MM:SS:FF\" with seconds below 60 and frames below 75");
    }
    return msf;
}

// A track's "indexes": INDEX 00 (its pregap) before its start and INDEX 02, 03 … after it, each
// {"number", "start"}, numbers rising from 0 or 2 without a gap, starts rising with them.
void ReadIndexes(ObjectReader& track, TocTrack& toc) {
    const Json* indexes = track.Array("indexes");
    if (indexes == nullptr) {
        return;
    }
    // The number due next. With 0, 2, 3 it runs 0, then 1 raised to 2, then 3.
    int expected = 0;
    std::uint32_t after = 0;
    for (std::size_t i = 0; i < indexes->size() && !track.Fault().Failed(); ++i) {
        ObjectReader entry((*indexes)[i], track.PointerOf("indexes") + "/" + std::to_string(i),
                           track.Fault());
        // The default of -1 lies outside the range and matches no expected number, so an entry
        // without "number" fails the check below.
        const auto number = static_cast<int>(entry.Integer("number", 0, 99, -1));
        const std::optional<Msf> start = ReadMsf(entry, "start");
        entry.RejectUnknownKeys();
        if (!start || track.Fault().Failed()) {
            return;
        }
        // INDEX 01 is the track's own start and is not listed here, so 2 follows 0.
        if (expected == 1) {
            expected = 2;
        }
        // A list may begin with 2 when the track has no pregap. Beginning with 3, or going from 0
        // to 3, is refused, and so is 1 anywhere.
        if (number == 1 || (number != expected && !(expected == 0 && number == 2))) {
            entry.Fail("number", "must be 0 or the index after the one before, from 2 on");
            return;
        }
        const std::uint32_t frames = start->Frames();
        if (number == 0 && frames >= toc.start.Frames()) {
            entry.Fail("start", "of INDEX 00 must come before the track's start");
            return;
        }
        // For the first index after the start, the track's start is the bound that counts, since a
        // pregap lies before it. From the next one on it is the index before: with INDEX 02 at
        // 03:00:00, INDEX 03 may begin at 03:00:01 at the earliest.
        if (number >= 2 && (frames <= toc.start.Frames() || frames <= after)) {
            entry.Fail("start", "must come after the track's start and the index before");
            return;
        }
        if (number == 0) {
            toc.pregapStart = *start;
        } else {
            // Stored without its number: the check above makes the first element INDEX 02, the
            // second INDEX 03 and so on.
            toc.laterIndexes.push_back(*start);
        }
        after = frames;
        expected = number + 1;
    }
}

// The packs of the sheet as a whole reply, or nothing when there is no text.
std::vector<std::uint8_t> CdTextReplyFor(const CdTextSheet& sheet, ObjectReader& reader) {
    if (!sheet.HasText()) {
        return {};
    }
    auto packs = EncodeCdText(sheet);
    if (const auto* reason = std::get_if<std::string>(&packs)) {
        // The fault points at the disc object, as the encoding covers the texts of the album and
        // all tracks together. Here it is a fault of the bus file, unlike texts of a CUE sheet,
        // which cost only the CD-TEXT.
        reader.Fault().Set(reader.Pointer(), *reason);
        return {};
    }
    return CdTextReplyOf(std::get<std::vector<mmc::CdTextPack>>(packs));
}

// Builds the disc in the order of its tracks, because each track is checked against the one
// before. With `textsFromFile` set, any text or text form is a fault and the CD-TEXT reply is left
// for the caller to fill in. The disc is returned even after a fault, possibly with only some of
// its tracks, so the fault decides whether it may be used.
DiscDescription ReadInlineDisc(ObjectReader& reader, bool textsFromFile) {
    DiscDescription disc;
    CdTextSheet sheet;
    const auto firstTrack = static_cast<std::uint8_t>(reader.Integer("firstTrack", 1, 99, 1));
    const Json* tracks = reader.Array("tracks");
    // A fault that already stands is kept rather than covered by this one.
    if (tracks == nullptr && !reader.Fault().Failed()) {
        reader.Fail("tracks", "is missing");
    }
    const std::size_t count = tracks == nullptr ? 0 : tracks->size();
    // With firstTrack 98, two tracks end at 99 and pass; a third would be 100, and the message
    // then allows 1 to 2.
    if (tracks != nullptr && (count == 0 || firstTrack + count - 1 > 99)) {
        reader.Fail("tracks", "must hold 1 to " + std::to_string(100 - firstTrack) +
                                  " tracks, so that none is numbered above 99");
    }
    sheet.firstTrack = firstTrack;
    // The cap keeps the cast within 8 bits when the count has just been refused.
    sheet.trackCount = static_cast<std::uint8_t>(std::min<std::size_t>(count, 99));
    if (textsFromFile && HasTextForm(reader)) {
        reader.Fail("cdTextFile", "cannot be given together with the form of the disc's texts");
    }
    ReadTextForm(reader, sheet);
    ReadTexts(reader, kAlbumTexts, 0, sheet);
    disc.mcn = ReadCode(reader, "catalog", IsMediaCatalogNumber, "13 digits");
    if (textsFromFile && sheet.HasText()) {
        reader.Fail("cdTextFile", "cannot be given together with texts of the disc");
    }
    // The loop does not start after a refused count, which keeps the track numbers computed below
    // at 99 or less.
    for (std::size_t i = 0; i < count && !reader.Fault().Failed(); ++i) {
        ObjectReader track((*tracks)[i], reader.PointerOf("tracks") + "/" + std::to_string(i),
                           reader.Fault());
        const std::optional<Msf> start = ReadMsf(track, "start");
        const bool data = track.Bool("data", false);
        const std::uint8_t flags = ReadFlags(track);
        // A track is in the session of the track before unless it says otherwise.
        const auto session = static_cast<std::uint8_t>(
            track.Integer("session", 1, 99, disc.tracks.empty() ? 1 : disc.tracks.back().session));
        std::string isrc = ReadCode(track, "isrc", IsIsrc, "12 capital letters and digits");
        // A missing start is filled in only so that the remaining keys can be read; such a track
        // never reaches the disc.
        TocTrack toc{static_cast<std::uint8_t>(firstTrack + i),
                     start.value_or(Msf{}),
                     TrackControl(data, flags),
                     session,
                     std::move(isrc),
                     std::nullopt,
                     {}};
        // The indexes are compared with the track's start, so they mean nothing without one.
        if (start) {
            ReadIndexes(track, toc);
        }
        ReadTexts(track, kTrackTexts, i + 1, sheet);
        // Tested after each track, so that the fault names the first track that brings a text.
        if (textsFromFile && sheet.HasText()) {
            track.Fail("title", "cannot be given together with a cdTextFile of the disc");
        }
        track.RejectUnknownKeys();
        if (!start) {
            break;
        }
        // Equal starts are refused as well, so each track kept lies strictly after the one before.
        if (!disc.tracks.empty() && start->Frames() <= disc.tracks.back().start.Frames()) {
            track.Fail("start", "must come after the start of the track before");
        }
        disc.tracks.push_back(std::move(toc));
    }
    // These checks need the whole list of tracks, so they wait for the end of the loop; after an
    // earlier fault the list may be cut short and their result is ignored.
    if (const auto fault = CheckSessions(disc.tracks); fault && !reader.Fault().Failed()) {
        reader.Fail("tracks", *fault);
    }
    if (const auto fault = CheckIndexes(disc.tracks); fault && !reader.Fault().Failed()) {
        reader.Fail("tracks", *fault);
    }
    const std::optional<Msf> leadOut = ReadMsf(reader, "leadOut");
    if (leadOut) {
        disc.leadOut = *leadOut;
        // Measured from the last index of the last track, not from its start: with INDEX 02 at
        // 10:00:00 a lead-out at 10:00:00 is refused and 10:00:01 passes.
        if (!disc.tracks.empty() && leadOut->Frames() <= LastIndexFrames(disc.tracks.back())) {
            reader.Fail("leadOut", "must come after the start of the last track");
        }
    }
    // Texts are encoded only for a disc that has passed every check.
    if (!reader.Fault().Failed()) {
        disc.cdTextReply = CdTextReplyFor(sheet, reader);
    }
    return disc;
}

// `oneLineTail` is already one line (a sheet's fault is): escaped again, a backslash of the
// sheet would show doubled.
void Notice(const DriveContext& context, const std::string& what,
            std::string_view oneLineTail = {}) {
    context.notices << "ASPIshim: " << text::EscapedForOutput(context.where + ": " + what)
                    << oneLineTail << "; the tray is empty\n";
}

// The reply of a raw CD-TEXT file, or nothing after a notice: the file is the disc's, not the
// bus file's.
std::optional<std::vector<std::uint8_t>> CdTextFileReply(const std::filesystem::path& path,
                                                         const DriveContext& context) {
    auto reply = LoadCdTextFile(path);
    if (const auto* reason = std::get_if<std::string>(&reply)) {
        Notice(context, "CD-TEXT file " + path.string() + ": " + *reason);
        return std::nullopt;
    }
    return std::get<std::vector<std::uint8_t>>(std::move(reply));
}

// A disc from a CUE sheet. The sheet and the files it names are the disc, not the bus file: a
// fault in them empties the tray (after a notice) instead of failing the bus.
std::optional<DiscDescription> ReadCueDisc(ObjectReader& reader, const std::filesystem::path& cue,
                                           const std::optional<std::filesystem::path>& cdTextFile,
                                           const DriveContext& context) {
    // Each of these keys is reported as a conflict, because the sheet itself gives the tracks and
    // the catalog number.
    for (const char* key : {"tracks", "firstTrack", "catalog"}) {
        if (reader.Has(key)) {
            reader.Fail(key, "cannot be given together with cue");
        }
    }
    for (const TextKey& key : kAlbumTexts) {
        if (reader.Has(key.key)) {
            reader.Fail(key.key, "cannot be given together with cue (the sheet has the texts)");
        }
    }
    if (cdTextFile && HasTextForm(reader)) {
        reader.Fail("cdTextFile", "cannot be given together with the form of the disc's texts");
    }
    CueDiscSettings settings;
    ReadTextForm(reader, settings.form);
    // ReadMsf would report a missing key, but here the lead-out is optional: the sheet may supply
    // its own.
    settings.leadOut = reader.Has("leadOut") ? ReadMsf(reader, "leadOut") : std::nullopt;
    settings.withoutLeadOut = ", and the bus file gives no leadOut";
    settings.cdTextFile = cdTextFile;
    // The sheet is opened only when the bus file's own keys are in order.
    if (reader.Fault().Failed()) {
        return std::nullopt;
    }
    auto disc = ReadCueSheetDisc(cue, settings, context);
    if (const auto* fault = std::get_if<std::string>(&disc)) {
        // The fault goes in as the tail, since it comes back already escaped.
        Notice(context, {}, *fault);
        return std::nullopt;
    }
    return std::get<DiscDescription>(std::move(disc));
}

}  // namespace

// Returns nothing either after a notice, when a disc file fails, or after a fault in the bus file;
// `fault` tells the two apart.
std::optional<DiscDescription> ReadDisc(const Json& value, const std::string& pointer,
                                        LoadFault& fault, const DriveContext& context) {
    ObjectReader reader(value, pointer, fault);
    const std::optional<std::string> cue = reader.Path("cue");
    const std::optional<std::string> cdTextFile = reader.Path("cdTextFile");
    std::optional<std::filesystem::path> cdTextPath;
    if (cdTextFile) {
        // A relative name is taken from the directory of the bus file, not from the working
        // directory.
        cdTextPath = ResolveBeside(context.busFile, *cdTextFile);
    }
    // Whether the disc was closed and can be erased: what the disc is, not what it holds.
    const bool complete = reader.Bool("complete", true);
    const bool erasable = reader.Bool("erasable", false);
    std::optional<DiscDescription> disc;
    if (cue) {
        disc = ReadCueDisc(reader, ResolveBeside(context.busFile, *cue), cdTextPath, context);
    } else {
        disc = ReadInlineDisc(reader, cdTextPath.has_value());
        // The file is left unread when the bus file already has a fault.
        if (cdTextPath && !fault.Failed()) {
            auto reply = CdTextFileReply(*cdTextPath, context);
            if (!reply) {
                // The tracks were fine, but a disc is not served without the CD-TEXT file it
                // names.
                disc.reset();
            } else {
                disc->cdTextReply = std::move(*reply);
            }
        }
    }
    // Set last because both paths build a fresh description, which would overwrite anything set
    // earlier.
    if (disc) {
        disc->complete = complete;
        disc->erasable = erasable;
    }
    // Has to come after both paths, which ask for different keys; it also runs when the tray stays
    // empty, so a misspelt key is not hidden by a failing sheet.
    reader.RejectUnknownKeys();
    return disc;
}

}  // namespace shim
