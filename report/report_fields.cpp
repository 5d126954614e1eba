// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_fields.h"

#include <type_traits>

#include "report/text_writer.h"

namespace report {
namespace {

// A whole number of any width is one; a truth value is none.
template <typename Value>
FieldValue Of(const Value& value) {
    // Without the bool exception a truth value would be stored as 0 or 1, since bool is an
    // integral type, and would print as a number instead of "yes" or "no". The widening to 64 bits
    // keeps the model's int and uint32_t values intact.
    if constexpr (std::is_integral_v<Value> && !std::is_same_v<Value, bool>) {
        return static_cast<std::int64_t>(value);
    } else {
        return value;
    }
}

// Overload resolution prefers this template for an optional because it is the more specialised
// one. It unwraps the value and hands it to the overload above; an empty optional becomes a
// FieldValue holding monostate, which the text shows as "unknown".
template <typename Value>
FieldValue Of(const std::optional<Value>& value) {
    return value ? Of(*value) : FieldValue{};
}

// The disc IDs are all there or none is.
FieldValue IdOf(const DiscReport& disc, std::string DiscIds::*id) {
    // The pointer to member picks the ID, so the five ID rows share this one null check.
    return disc.ids ? FieldValue{(*disc.ids).*id} : FieldValue{};
}

// The track table names the flags that are set, in one column.
FieldValue Flags(const TrackReport& track) {
    std::string flags;
    const auto flag = [&flags](const std::optional<bool>& set, const char* name) {
        // An absent flag and a false one are both left out. A data track, whose pre-emphasis and
        // channel flags are absent by the model's rule, can therefore name at most "copy
        // permitted".
        if (set.value_or(false)) {
            flags += (flags.empty() ? "" : ", ") + std::string(name);
        }
    };
    flag(track.preEmphasis, "pre-emphasis");
    flag(track.copyPermitted, "copy permitted");
    flag(track.fourChannel, "four channels");
    // A dash keeps the cell from being blank. With pre-emphasis and copy permitted both set, the
    // result is "pre-emphasis, copy permitted".
    return flags.empty() ? std::string("-") : flags;
}

// The emulated bus's drives have no nodes and no line for them; a real drive without any shows
// "none".
std::string Listing(const std::vector<std::string>& nodes) {
    // Joins in the order given, so the block node comes first: "/dev/sr0, /dev/sg3". Callers must
    // test the optional before they dereference it for this call.
    std::string joined;
    for (const std::string& node : nodes) {
        joined += (joined.empty() ? "" : ", ") + node;
    }
    return joined.empty() ? "none" : joined;
}

using Drive = DriveReport;
using Disc = DiscReport;
using Track = TrackReport;
using enum TextSection;
using enum Align;

// A row that stops after its second entry has no label, so it reaches the JSON but gives no line
// of text. A row that names no section falls in kDrive. The two kMedia rows may stand among kDrive
// ones because the text writer walks the table once per section: "Reads" prints in the drive
// section, right after "Removable". The lambdas capture nothing, which lets them convert to the
// plain function pointers of a constexpr table.
constexpr LineField<Drive> kDriveFields[] = {
    {"adapter", [](const Drive& d) { return Of(d.adapter); }},  // the heading shows the address
    {"target", [](const Drive& d) { return Of(d.target); }},
    {"lun", [](const Drive& d) { return Of(d.lun); }},
    {"kernelAddress", [](const Drive& d) { return Of(d.kernelAddress); }, "Kernel address", kDrive,
     "",
     [](const Drive& d) {
         // Returning nullopt drops the line. Without this function an absent address would print
         // as "unknown" for an emulated drive.
         return d.kernelAddress ? std::optional(*d.kernelAddress + " (host:channel:target:LUN)")
                                : std::nullopt;
     }},
    {"nodes", [](const Drive& d) { return Of(d.nodes); }, "Device nodes", kDrive, "",
     [](const Drive& d) { return d.nodes ? std::optional(Listing(*d.nodes)) : std::nullopt; }},
    {"vendor", [](const Drive& d) { return Of(d.vendor); }, "Vendor"},
    {"product", [](const Drive& d) { return Of(d.product); }, "Product"},
    {"revision", [](const Drive& d) { return Of(d.revision); }, "Revision"},
    {"removable", [](const Drive& d) { return Of(d.removable); }, "Removable"},
    {"profile", [](const Drive& d) { return Of(d.profile); }, "Current profile", kMedia},
    {"profiles", [](const Drive& d) { return Of(d.profiles); }, "Profiles", kMedia},
    {"reads", [](const Drive& d) { return Of(d.reads); }, "Reads"},
    {"writes", [](const Drive& d) { return Of(d.writes); }, "Writes"},
    {"maxReadSpeedKBps", [](const Drive& d) { return Of(d.maxReadSpeedKBps); },
     "Maximum read speed", kDrive, " kB/s"},
    {"bufferKiB", [](const Drive& d) { return Of(d.bufferKiB); }, "Buffer", kDrive, " KiB"},
};

// Rows with a label must name kDisc here. LineField defaults to kDrive, and the text writer asks
// this table for kDisc alone, so a row left on the default would vanish from the text.
constexpr LineField<Disc> kDiscFields[] = {
    {"status", [](const Disc& d) { return Of(d.status); }, "Status", kDisc},
    {"erasable", [](const Disc& d) { return Of(d.erasable); }, "Erasable", kDisc},
    {"sessions", [](const Disc& d) { return Of(d.sessions); }, "Sessions", kDisc},
    {"firstTrack", [](const Disc& d) { return Of(d.firstTrack); }, "Tracks", kDisc, "",
     [](const Disc& d) {
         // One line covers both members: tracks 1 and 12 give "1 to 12". The JSON still gets them
         // as two numbers.
         return std::optional(std::to_string(d.firstTrack) + " to " + std::to_string(d.lastTrack));
     }},
    {"lastTrack", [](const Disc& d) { return Of(d.lastTrack); }},  // on the line of the first
    {"leadOut", [](const Disc& d) { return Of(d.leadOut); }, "Lead-out", kDisc, "",
     [](const Disc& d) {
         // Shows the frame count with its minute, second and frame form in parentheses, while
         // `value` stays the bare number.
         return std::optional(std::to_string(d.leadOut) + " (" + Msf(d.leadOut) + ")");
     }},
    {"mcn", [](const Disc& d) { return Of(d.mcn); }, "MCN", kDisc, "",
     [](const Disc& d) {
         // The code wins if there is one. Otherwise mcnAnswered decides between "none", a disc
         // without a code, and "unknown", a drive that gave no answer. `value` is null in both
         // cases.
         return std::optional(d.mcn           ? *d.mcn
                              : d.mcnAnswered ? std::string("none")
                                              : std::string("unknown"));
     }},
    {"musicbrainzId", [](const Disc& d) { return IdOf(d, &DiscIds::musicbrainzId); },
     "MusicBrainz ID", kDisc},
    {"musicbrainzUrl", [](const Disc& d) { return IdOf(d, &DiscIds::musicbrainzUrl); },
     "MusicBrainz URL", kDisc},
    {"freedbId", [](const Disc& d) { return IdOf(d, &DiscIds::freedbId); }, "freedb ID", kDisc},
    {"accurateRipId", [](const Disc& d) { return IdOf(d, &DiscIds::accurateRipId); },
     "AccurateRip ID", kDisc, "",
     [](const Disc& d) {
         // The text adds the file name built from the same ID. Because this function replaces
         // `value`, it has to supply "unknown" itself when the IDs are absent; nullopt would drop
         // the line.
         return std::optional(d.ids ? d.ids->accurateRipId + " (dBAR-" + d.ids->accurateRipId +
                                          ".bin)"
                                    : std::string("unknown"));
     }},
    {"ctdbTocId", [](const Disc& d) { return IdOf(d, &DiscIds::ctdbTocId); }, "CTDB TOC ID", kDisc},
};

// An empty JSON name makes a column of the text only, and a missing header makes a member of the
// JSON only. The six right-aligned widths add up to 48, so after the row's indent of two and the
// gap of two, "Type" starts after 52 characters. A missing length shows "unknown" in its own
// column and a blank in the M:S:F column beside it. "Flags" has width 0 because the last column is
// not padded.
constexpr TrackField kTrackFields[] = {
    {"number", [](const Track& t) { return Of(t.number); }, "#", 3},
    {"session", [](const Track& t) { return Of(t.session); }, "Session", 9},
    {"start", [](const Track& t) { return Of(t.start); }, "Start", 8},
    {"", [](const Track& t) { return FieldValue{Msf(t.start)}; }, "M:S:F", 10},
    {"length", [](const Track& t) { return Of(t.length); }, "Length", 8},
    {"", [](const Track& t) { return FieldValue{t.length ? Msf(*t.length) : std::string()}; },
     "M:S:F", 10},
    {"type", [](const Track& t) { return FieldValue{std::string(t.data ? "data" : "audio")}; },
     "Type", 6, kLeft},
    {"preEmphasis", [](const Track& t) { return Of(t.preEmphasis); }},  // in the flags column
    {"fourChannel", [](const Track& t) { return Of(t.fourChannel); }},
    {"copyPermitted", [](const Track& t) { return Of(t.copyPermitted); }},
    {"isrc", [](const Track& t) { return Of(t.isrc); }, "ISRC", 14, kLeft,
     // A data track has no ISRC to ask for.
     [](const Track& t) {
         // A code that was read is shown whatever the track's type.
         if (t.isrc) {
             return FieldValue{*t.isrc};
         }
         // The type is tested before isrcAnswered, so a data track shows "-" and not "unknown".
         // The empty FieldValue at the end is what prints as "unknown".
         return t.data           ? FieldValue{std::string("-")}
                : t.isrcAnswered ? FieldValue{std::string("none")}
                                 : FieldValue{};
     }},
    {"", Flags, "Flags", 0, kLeft},
    {"pregap", [](const Track& t) { return Of(t.pregap); }},  // the text's Gaps section shows it
};

using Listed = ListedDrive;

// No row has a label, so passing this table to the text writer's line routine would print nothing.
// The text of a listed drive is put together separately.
constexpr LineField<Listed> kListedDriveFields[] = {
    {"adapter", [](const Listed& d) { return Of(d.adapter); }},
    {"target", [](const Listed& d) { return Of(d.target); }},
    {"lun", [](const Listed& d) { return Of(d.lun); }},
    {"kernelAddress", [](const Listed& d) { return Of(d.kernelAddress); }},
    {"nodes", [](const Listed& d) { return Of(d.nodes); }},
    {"vendor", [](const Listed& d) { return Of(d.vendor); }},
    {"product", [](const Listed& d) { return Of(d.product); }},
    {"revision", [](const Listed& d) { return Of(d.revision); }},
    {"discIn", [](const Listed& d) { return Of(d.discIn); }},
};

}  // namespace

// The span points into a constant array with static storage, so callers may keep it as long as
// they like. The same holds for the three functions below.
std::span<const LineField<ListedDrive>> ListedDriveFields() {
    return kListedDriveFields;
}

// Covers two sections of the text, kDrive and kMedia, so a text writer has to filter by section.
std::span<const LineField<DriveReport>> DriveFields() {
    return kDriveFields;
}

// Leaves out the gap search's cost and the hidden track, which the text writer reads straight from
// the DiscReport.
std::span<const LineField<DiscReport>> DiscFields() {
    return kDiscFields;
}

// A track's index points are not among these; the text's Gaps section takes them from the model.
std::span<const TrackField> TrackFields() {
    return kTrackFields;
}

}  // namespace report
