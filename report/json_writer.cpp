// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/json_writer.h"

#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

#include "readers/cd_text_languages.h"
#include "report/json_text.h"
#include "report/report_fields.h"

namespace report {
namespace {

// Every object's members are written in the order docs/report.md lists them: a drive's, a
// disc's and a track's plain members as report_fields.h describes them, then what nests, by
// hand, as the CD-TEXT blocks and the failures are. A member whose value the drive did not give
// is null.

// A string, a whole number or a truth value.
template <typename Scalar>
void Value(JsonText& json, const Scalar& value) {
    // The test for bool comes first because std::is_integral_v<bool> is also true; the other way
    // round, a flag would be written as 1 instead of true.
    if constexpr (std::is_same_v<Scalar, bool>) {
        json.Boolean(value);
    } else if constexpr (std::is_integral_v<Scalar>) {
        json.Integer(static_cast<std::int64_t>(value));
    } else {
        // What reaches this branch has to convert to std::string_view, so a nested type without a
        // Value overload of its own fails to compile here.
        json.String(value);
    }
}

// What the gap search found, which nests; null like any value not given.
void Value(JsonText& json, const std::vector<readers::IndexPoint>& indexes);
// These overloads have to be declared before Member. Its call of Value looks up names in this
// unnamed namespace only as far as they are known where the template is written, so a later
// overload would lose to the generic template.
void Value(JsonText& json, const readers::HiddenTrack& track);
void Value(JsonText& json, const GapSearchCost& cost);

template <typename Scalar>
void Member(JsonText& json, std::string_view key, const Scalar& value) {
    json.Key(key);
    Value(json, value);
}

// More specialised than the overload above, so an optional argument always lands here. The key is
// written either way and an empty optional becomes null, which keeps the member present in the
// document.
template <typename Scalar>
void Member(JsonText& json, std::string_view key, const std::optional<Scalar>& value) {
    json.Key(key);
    if (value) {
        Value(json, *value);
    } else {
        json.Null();
    }
}

// A member of the report's descriptions.
void Write(JsonText& json, const FieldValue& value) {
    // std::get_if matches the exact alternative held, so a flag and a number cannot be confused.
    // An alternative other than these four is written as null.
    if (const auto* flag = std::get_if<bool>(&value)) {
        json.Boolean(*flag);
    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
        json.Integer(*number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        json.String(*text);
    } else if (const auto* values = std::get_if<std::vector<std::string>>(&value)) {
        // A list that is present but empty comes out as [], which a script can tell from the null
        // below.
        json.BeginArray();
        for (const std::string& item : *values) {
            json.String(item);
        }
        json.EndArray();
    } else {
        json.Null();
    }
}

// The span's order is the order in the document. The members go into the object the caller has
// already opened, so a caller can add nested members after them.
template <typename Field, typename Record>
void Members(JsonText& json, std::span<const Field> fields, const Record& record) {
    for (const Field& field : fields) {
        // An empty json name keeps a described field out of the document; its value function is
        // then not called either.
        if (!field.json.empty()) {
            json.Key(field.json);
            Write(json, field.value(record));
        }
    }
}

// An empty vector is written as [], while null comes from the optional form of Member, before this
// overload is reached.
void Value(JsonText& json, const std::vector<readers::IndexPoint>& indexes) {
    json.BeginArray();
    for (const readers::IndexPoint& index : indexes) {
        json.BeginObject();
        Member(json, "number", index.number);
        Member(json, "start", index.start);
        json.EndObject();
    }
    json.EndArray();
}

void Value(JsonText& json, const readers::HiddenTrack& track) {
    json.BeginObject();
    Member(json, "start", track.start);
    Member(json, "length", track.length);
    json.EndObject();
}

void Value(JsonText& json, const GapSearchCost& cost) {
    json.BeginObject();
    Member(json, "commands", cost.commands);
    Member(json, "sectors", cost.sectors);
    json.EndObject();
}

// Opens no object: the caller has one open and adds its own members around these. The seventh
// field, code, is left to the caller because its key differs: isrc for a track, upc for the album.
void WriteSixFields(JsonText& json, const readers::CdTextFields& fields) {
    Member(json, "title", fields.title);
    Member(json, "performer", fields.performer);
    Member(json, "songwriter", fields.songwriter);
    Member(json, "composer", fields.composer);
    Member(json, "arranger", fields.arranger);
    Member(json, "message", fields.message);
}

void WriteCdTextBlock(JsonText& json, const readers::CdTextBlock& block) {
    json.BeginObject();
    Member(json, "block", block.block);
    // Without a language code both this member and languageCode are null. The code is dereferenced
    // only in the branch where it is present.
    Member(json, "language",
           block.languageCode ? std::optional(readers::LanguageName(*block.languageCode))
                              : std::nullopt);
    Member(json, "languageCode", block.languageCode);
    Member(json, "characterCode", readers::CharacterCodeName(block.characterCode));
    json.Key("album");
    json.BeginObject();
    WriteSixFields(json, block.album);
    json.EndObject();
    json.Key("tracks");
    json.BeginArray();
    for (const readers::CdTextTrack& track : block.tracks) {
        json.BeginObject();
        Member(json, "number", track.number);
        WriteSixFields(json, track.fields);
        Member(json, "isrc", track.fields.code);
        json.EndObject();
    }
    json.EndArray();
    json.Key("genre");
    // Written by hand because the genre has no Value overload. Each branch writes exactly one
    // value after the key, which JsonText relies on: a key without a value would make the next
    // member's key take its place on the same line.
    if (block.genre) {
        json.BeginObject();
        Member(json, "code", block.genre->code);
        Member(json, "name", block.genre->name);
        Member(json, "text", block.genre->text);
        json.EndObject();
    } else {
        json.Null();
    }
    Member(json, "discId", block.discId);
    // The album's code goes in the block itself, not in the album object beside the six texts.
    Member(json, "upc", block.album.code);
    json.EndObject();
}

void WriteDisc(JsonText& json, const DiscReport& disc) {
    json.BeginObject();
    Members(json, DiscFields(), disc);
    json.Key("tracks");
    json.BeginArray();
    for (const TrackReport& track : disc.tracks) {
        json.BeginObject();
        Members(json, TrackFields(), track);
        Member(json, "indexes", track.indexes);
        json.EndObject();
    }
    json.EndArray();
    json.Key("cdText");
    // Null says that no CD-TEXT value is held; a value holding no blocks gives [].
    if (disc.cdText) {
        json.BeginArray();
        for (const readers::CdTextBlock& block : *disc.cdText) {
            WriteCdTextBlock(json, block);
        }
        json.EndArray();
    } else {
        json.Null();
    }
    Member(json, "hiddenTrack", disc.hiddenTrack);
    Member(json, "gapSearch", disc.gapSearch);
    json.EndObject();
}

// Writes the key as well as the array, so it has to be called with an object open. Without
// failures the member is still there, as [].
void WriteFailures(JsonText& json, const std::vector<Failure>& errors) {
    json.Key("errors");
    json.BeginArray();
    for (const Failure& failure : errors) {
        json.BeginObject();
        Member(json, "command", failure.command);
        Member(json, "text", failure.text);
        Member(json, "refused", failure.refused);
        json.EndObject();
    }
    json.EndArray();
}

void WriteDrive(JsonText& json, const DriveReport& drive) {
    json.BeginObject();
    Members(json, DriveFields(), drive);
    json.Key("disc");
    // Both arms are void calls, and whichever runs supplies the one value that the key just
    // written needs.
    drive.disc ? WriteDisc(json, *drive.disc) : json.Null();
    WriteFailures(json, drive.errors);
    json.EndObject();
}

// Shares the failures with WriteDrive but writes no disc member, not even a null one.
void WriteListedDrive(JsonText& json, const ListedDrive& drive) {
    json.BeginObject();
    Members(json, ListedDriveFields(), drive);
    WriteFailures(json, drive.errors);
    json.EndObject();
}

// {"drives": [...], "errors": [{"text": ...}]}: a script gets a document even when nothing
// could be reported, and the reason in it.
template <typename Drive, typename WriteOne>
std::string Document(const std::vector<Drive>& drives, const std::vector<std::string>& problems,
                     WriteOne writeOne) {
    JsonText json;
    json.BeginObject();
    json.Key("drives");
    json.BeginArray();
    for (const Drive& drive : drives) {
        // The callback has to write one complete value, closing whatever it opens; the writer
        // places the comma between two drives itself.
        writeOne(json, drive);
    }
    json.EndArray();
    // These problems concern the whole run and carry only a text. The failures of one drive's
    // commands are in that drive's own errors array.
    json.Key("errors");
    json.BeginArray();
    for (const std::string& problem : problems) {
        json.BeginObject();
        Member(json, "text", problem);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    // Finish moves the text out of the writer, so it has to be the last call, after the outer
    // object is closed.
    return json.Finish();
}

}  // namespace

// With no drives and the problem "no CD-ROM device found", drives is [] and errors holds one
// object with that text.
std::string WriteJson(const std::vector<DriveReport>& drives,
                      const std::vector<std::string>& problems) {
    return Document(drives, problems, WriteDrive);
}

std::string WriteListJson(const std::vector<ListedDrive>& drives,
                          const std::vector<std::string>& problems) {
    return Document(drives, problems, WriteListedDrive);
}

}  // namespace report
