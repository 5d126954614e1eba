// SPDX-License-Identifier: GPL-3.0-or-later
// The plain members of the report's records, each described once: its JSON name, its value and
// its line (for a track, its column of the track table) in the text. Both writers walk these
// lists, and a test holds their JSON names to docs/report.schema.json, so a new member is a field
// of the model and one line here. What nests (a drive's disc and failures, a disc's tracks and
// CD-TEXT) each writer writes by hand after these members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/report_model.h"

namespace report {

// A value as both writers show it: null (the drive did not give it), a truth value, a whole
// number, a text or a list of texts.
using FieldValue =
    std::variant<std::monostate, bool, std::int64_t, std::string, std::vector<std::string>>;

// The section of the text a line is in.
enum class TextSection { kDrive, kMedia, kDisc };

// A member of a drive or a disc: a member of its JSON object and a line "label: text" of its
// section. The text shows null as "unknown", a truth value as "yes" or "no", an empty list as
// "none".
template <typename Record>
struct LineField {
    std::string_view json;
    FieldValue (*value)(const Record&);
    std::string_view label =
        {};  // empty: no line of its own (the heading or another line shows it)
    TextSection section = TextSection::kDrive;
    std::string_view unit = {};  // after a number the line shows
    // What the line shows in place of `value`; nullopt: no line.
    std::optional<std::string> (*text)(const Record&) = nullptr;
};

enum class Align { kRight, kLeft };

// A member of a track: a member of its JSON object and a column of the text's track table,
// shown as a line's value is.
struct TrackField {
    std::string_view json;  // empty: a column of the text only
    FieldValue (*value)(const TrackReport&);
    std::string_view column = {};  // its header; empty: not in the table
    std::size_t width = 0;
    Align align = Align::kRight;
    FieldValue (*text)(const TrackReport&) = nullptr;  // what the column shows in place of `value`
};

// In the order of the JSON objects; the text keeps that order within each section.
[[nodiscard]] std::span<const LineField<DriveReport>> DriveFields();
[[nodiscard]] std::span<const LineField<DiscReport>> DiscFields();
[[nodiscard]] std::span<const TrackField> TrackFields();
// A listed drive's members, for JSON only: the list's text is one line a drive.
[[nodiscard]] std::span<const LineField<ListedDrive>> ListedDriveFields();

}  // namespace report
