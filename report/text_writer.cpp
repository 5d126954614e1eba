// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/text_writer.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "readers/cd_text_languages.h"
#include "report/report_fields.h"
#include "text/escape.h"
#include "wire/msf.h"

namespace report {
namespace {

// Builds the text report and the drive list by appending to one string. WriteText has DriveText
// write each drive's sections in a fixed order. Lines and TrackRow walk the field tables, and
// Shown turns a FieldValue into words, while gaps, CD-TEXT and failures are written by hand from
// the model. WriteListText goes through ListLine instead and uses no table. The tables in turn
// call Msf from here, so both places print times alike.
constexpr const char* kUnknown = "unknown";

// A member's value as a line or a cell shows it.
std::string Shown(const FieldValue& value, std::string_view unit = "") {
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag ? "yes" : "no";
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        // The unit follows numbers only, so a null buffer size reads "unknown" and not "unknown
        // KiB".
        return std::to_string(*number) + std::string(unit);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* values = std::get_if<std::vector<std::string>>(&value)) {
        // An empty list is an answer, unlike null, and gets its own word.
        if (values->empty()) {
            return "none";
        }
        std::string joined;
        for (const std::string& item : *values) {
            joined += (joined.empty() ? "" : ", ") + item;
        }
        return joined;
    }
    // Only monostate is left here, the value the drive did not give.
    return kUnknown;
}

// Texts from the drive and the disc go out escaped, as the headless runner's do.
template <typename Record>
void Lines(std::string& out, std::span<const LineField<Record>> fields, TextSection section,
           const Record& record) {
    for (const LineField<Record>& field : fields) {
        // Skips members without a line of their own and those of other sections, so the caller
        // sets the order of sections and the table the order within one.
        if (field.label.empty() || field.section != section) {
            continue;
        }
        // A field's own function replaces Shown and the unit altogether, and it alone can return
        // nullopt to leave the line out. Its text is still escaped below, so it must return it
        // unescaped.
        const std::optional<std::string> text =
            field.text ? field.text(record) : Shown(field.value(record), field.unit);
        if (text) {
            out += "  " + std::string(field.label) + ": " + text::EscapedForOutput(*text) + '\n';
        }
    }
}

// A line of the program's own words, outside the described members.
void Line(std::string& out, std::string_view label, const std::string& text) {
    // Nothing is escaped here, so pass only text made by the program, such as numbers and fixed
    // words.
    out += "  " + std::string(label) + ": " + text + '\n';
}

// Right-aligns: "12" in width 3 becomes " 12". Text wider than the column is kept whole and pushes
// the rest of the row along; the size test also keeps the subtraction from wrapping.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// Left-aligns with at least one space after the text: "audio" in width 6 gets one, and a text of
// 14 characters in width 14 grows to 15, so it cannot run into the next column.
std::string Left(std::string text, std::size_t width) {
    text.resize(std::max(text.size() + 1, width), ' ');
    return text;
}

// The album and its tracks share this layout. `codeName` labels the one `code` field, which the
// callers call "UPC/EAN" for an album and "ISRC" for a track.
void CdTextFieldLines(std::string& out, const std::string& indent,
                      const readers::CdTextFields& fields, const char* codeName) {
    const std::pair<const char*, const std::optional<std::string>*> named[] = {
        {"title", &fields.title},           {"performer", &fields.performer},
        {"songwriter", &fields.songwriter}, {"composer", &fields.composer},
        {"arranger", &fields.arranger},     {"message", &fields.message},
        {codeName, &fields.code},
    };
    for (const auto& [name, value] : named) {
        // A field the block lacks gives no line, not "unknown".
        if (*value) {
            out += indent + name + ": " + text::EscapedForOutput(**value) + '\n';
        }
    }
}

void CdTextSection(std::string& out,
                   const std::optional<std::vector<readers::CdTextBlock>>& blocks) {
    // Null means the CD-TEXT was not obtained, and an empty list means the disc has none, so the
    // heading tells the two apart.
    if (!blocks || blocks->empty()) {
        out += blocks ? "CD-TEXT: none\n" : "CD-TEXT: unknown\n";
        return;
    }
    out += "CD-TEXT\n";
    for (const readers::CdTextBlock& block : *blocks) {
        out += "  Block " + std::to_string(block.block) + ": " +
               (block.languageCode ? readers::LanguageName(*block.languageCode) : kUnknown) + ", " +
               readers::CharacterCodeName(block.characterCode) + '\n';
        out += "    Album\n";
        CdTextFieldLines(out, "      ", block.album, "UPC/EAN");
        if (block.discId) {
            out += "      disc ID: " + text::EscapedForOutput(*block.discId) + '\n';
        }
        if (block.genre) {
            // The parentheses appear only when the genre has a text besides its name.
            out += "      genre: " + block.genre->name +
                   (block.genre->text.empty()
                        ? ""
                        : " (" + text::EscapedForOutput(block.genre->text) + ")") +
                   '\n';
        }
        for (const readers::CdTextTrack& track : block.tracks) {
            out += "    Track " + std::to_string(track.number) + '\n';
            CdTextFieldLines(out, "      ", track.fields, "ISRC");
        }
    }
}

// A row of the track table, each column's text from `cell`. Right-aligned columns end where
// their width ends; the first left-aligned one stands two spaces after them, and each but the
// last keeps at least one space after its text.
template <typename Cell>
std::string TrackRow(Cell cell) {
    // The visible columns are gathered first because the tests below need the neighbour in the
    // table and the last column as shown; members for JSON only would upset both.
    std::vector<const TrackField*> columns;
    for (const TrackField& field : TrackFields()) {
        if (!field.column.empty()) {
            columns.push_back(&field);
        }
    }
    std::string row = "  ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TrackField& field = *columns[i];
        const std::string text = cell(field);
        if (field.align == Align::kRight) {
            row += Padded(text, field.width);
            continue;
        }
        // A right-aligned cell ends flush with its column, so without this gap the first
        // left-aligned text would touch it.
        if (i > 0 && columns[i - 1]->align == Align::kRight) {
            row += "  ";
        }
        // The last column is not padded, so rows carry no trailing blanks from it.
        row += i + 1 == columns.size() ? text : Left(text, field.width);
    }
    return row + '\n';
}

void TrackSection(std::string& out, const DiscReport& disc) {
    out += "Tracks\n";
    // The header goes through TrackRow as the data rows do, which keeps it lined up with them.
    out += TrackRow([](const TrackField& field) { return std::string(field.column); });
    for (const TrackReport& track : disc.tracks) {
        out += TrackRow([&track](const TrackField& field) {
            // Escaping comes before TrackRow pads the cell, so the width is measured on the text
            // as it is printed.
            return text::EscapedForOutput(
                Shown(field.text ? field.text(track) : field.value(track)));
        });
    }
}

std::string FramesAndMsf(std::uint32_t frames) {
    return std::to_string(frames) + " (" + Msf(frames) + ")";
}

// Only when the gap search ran through: a line a track with its pregap and index points.
void GapSection(std::string& out, const DiscReport& disc) {
    if (!disc.gapSearch) {
        return;
    }
    out += "Gaps\n";
    Line(out, "Hidden track",
         disc.hiddenTrack ? "at " + FramesAndMsf(disc.hiddenTrack->start) + ", length " +
                                FramesAndMsf(disc.hiddenTrack->length)
                          : "none");
    for (const TrackReport& track : disc.tracks) {
        std::string indexes;
        // value_or makes a temporary vector, which the range-for keeps alive for the loop. A track
        // without index points gives an empty list.
        for (const readers::IndexPoint& index :
             track.indexes.value_or(std::vector<readers::IndexPoint>{})) {
            indexes += (indexes.empty() ? "" : ", ") + std::string("index ") +
                       std::to_string(index.number) + " at " + FramesAndMsf(index.start);
        }
        // An absent pregap is written as 0 frames, not as "unknown".
        out += "  Track " + std::to_string(track.number) + ": pregap " +
               FramesAndMsf(track.pregap.value_or(0)) + "; " + indexes + '\n';
    }
    Line(out, "Search",
         std::to_string(disc.gapSearch->commands) + " READ CDs, " +
             std::to_string(disc.gapSearch->sectors) + " sectors");
}

// Drive and media lines come from the same table, walked once for each section. Without a disc the
// section says "none read", and the track, gap and CD-TEXT sections are left out altogether.
void DriveText(std::string& out, const DriveReport& drive) {
    out += "Drive " + std::to_string(drive.adapter) + ":" + std::to_string(drive.target) + ":" +
           std::to_string(drive.lun) + '\n';
    Lines(out, DriveFields(), TextSection::kDrive, drive);
    out += "Media\n";
    Lines(out, DriveFields(), TextSection::kMedia, drive);
    out += "Disc\n";
    if (!drive.disc) {
        out += "  none read\n";
    } else {
        const DiscReport& disc = *drive.disc;
        Lines(out, DiscFields(), TextSection::kDisc, disc);
        TrackSection(out, disc);
        GapSection(out, disc);
        CdTextSection(out, disc.cdText);
    }
    out += "Failures\n";
    if (drive.errors.empty()) {
        out += "  none\n";
    }
    for (const Failure& failure : drive.errors) {
        // A refusal is listed with the other failures but marked, matching AnyFailedRead, which
        // does not count it.
        out += "  " + failure.command + ": " + failure.text +
               (failure.refused ? " (not supported)" : "") + '\n';
    }
}

std::string ListLine(const ListedDrive& drive) {
    std::string line = "Drive " + std::to_string(drive.adapter) + ":" +
                       std::to_string(drive.target) + ":" + std::to_string(drive.lun);
    // Both must be absent for "emulated". A drive with an address but no nodes, or the reverse,
    // shows the part it has.
    if (!drive.kernelAddress && !drive.nodes) {
        line += "  emulated";
    }
    if (drive.kernelAddress) {
        line += "  kernel " + *drive.kernelAddress;
    }
    if (drive.nodes) {
        line += "  nodes";
        for (const std::string& node : *drive.nodes) {
            line += " " + node;
        }
        // A node list that is present but empty prints "nodes none", while an absent one prints
        // nothing.
        if (drive.nodes->empty()) {
            line += " none";
        }
    }
    const auto name = [](const std::optional<std::string>& text) {
        return text ? *text : std::string(kUnknown);
    };
    line += "  " + name(drive.vendor) + " / " + name(drive.product) + " / " + name(drive.revision);
    // The optional is tested before its value: no answer reads "disc unknown", and true and false
    // read "disc in" and "no disc".
    line += !drive.discIn ? "  disc unknown" : *drive.discIn ? "  disc in" : "  no disc";
    for (const Failure& failure : drive.errors) {
        line += "  (" + failure.command + ": " + failure.text + ")";
    }
    // The finished line is escaped in one go, so the pieces above are added raw. The newline comes
    // after, outside the escaping.
    return text::EscapedForOutput(line) + '\n';
}

}  // namespace

// Each line brings its own newline, so no drives give an empty string.
std::string WriteListText(const std::vector<ListedDrive>& drives) {
    std::string out;
    for (const ListedDrive& drive : drives) {
        out += ListLine(drive);
    }
    return out;
}

std::string Msf(std::uint32_t frames) {
    return mmc::MsfText(mmc::Msf::FromFrames(frames));
}

std::string WriteText(const std::vector<DriveReport>& drives) {
    std::string out;
    for (std::size_t k = 0; k < drives.size(); ++k) {
        // Puts a blank line between drives, with none before the first or after the last.
        if (k > 0) {
            out += '\n';
        }
        DriveText(out, drives[k]);
    }
    return out;
}

}  // namespace report
