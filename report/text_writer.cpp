// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/text_writer.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "readers/cdtext_languages.h"
#include "readers/msf.h"
#include "text/escape.h"

namespace report {
namespace {

constexpr const char* kUnknown = "unknown";

// Texts from the drive and the disc go out escaped, as the headless runner's do.
std::string Shown(const std::optional<std::string>& value) {
    return value ? text::EscapedForOutput(*value) : kUnknown;
}

template <typename Number>
std::string Shown(const std::optional<Number>& value, const char* unit = "") {
    return value ? std::to_string(*value) + unit : kUnknown;
}

std::string YesNo(const std::optional<bool>& value) {
    return value ? (*value ? "yes" : "no") : kUnknown;
}

std::string Joined(const std::optional<std::vector<std::string>>& values) {
    if (!values) {
        return kUnknown;
    }
    if (values->empty()) {
        return "none";
    }
    std::string joined;
    for (const std::string& value : *values) {
        joined += (joined.empty() ? "" : ", ") + value;
    }
    return joined;
}

void Line(std::string& out, const char* label, const std::string& value) {
    out += "  ";
    out += label;
    out += ": ";
    out += value;
    out += '\n';
}

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

std::string Left(std::string text, std::size_t width) {
    text.resize(std::max(text.size() + 1, width), ' ');
    return text;
}

void CdTextFieldLines(std::string& out, const std::string& indent,
                      const readers::CdTextFields& fields, const char* codeName) {
    const std::pair<const char*, const std::optional<std::string>*> named[] = {
        {"title", &fields.title},           {"performer", &fields.performer},
        {"songwriter", &fields.songwriter}, {"composer", &fields.composer},
        {"arranger", &fields.arranger},     {"message", &fields.message},
        {codeName, &fields.code},
    };
    for (const auto& [name, value] : named) {
        if (*value) {
            out += indent + name + ": " + text::EscapedForOutput(**value) + '\n';
        }
    }
}

void CdTextSection(std::string& out,
                   const std::optional<std::vector<readers::CdTextBlock>>& blocks) {
    out += "CD-TEXT\n";
    if (!blocks) {
        out += "  unknown\n";
        return;
    }
    if (blocks->empty()) {
        out += "  none\n";
        return;
    }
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

// Columns of the track table: number, session, start and its M:S:F, length and its M:S:F,
// type, ISRC, flags.
std::string TrackRow(const std::string& number, const std::string& session,
                     const std::string& start, const std::string& startMsf,
                     const std::string& length, const std::string& lengthMsf,
                     const std::string& type, const std::string& isrc, const std::string& flags) {
    return "  " + Padded(number, 3) + Padded(session, 9) + Padded(start, 8) + Padded(startMsf, 10) +
           Padded(length, 8) + Padded(lengthMsf, 10) + "  " + Left(type, 6) + Left(isrc, 14) +
           flags + '\n';
}

void TrackSection(std::string& out, const DiscReport& disc) {
    out += "Tracks\n";
    out += TrackRow("#", "Session", "Start", "M:S:F", "Length", "M:S:F", "Type", "ISRC", "Flags");
    for (const TrackReport& track : disc.tracks) {
        std::string flags;
        const auto flag = [&flags](const std::optional<bool>& set, const char* name) {
            if (set.value_or(false)) {
                flags += (flags.empty() ? "" : ", ") + std::string(name);
            }
        };
        flag(track.preEmphasis, "pre-emphasis");
        flag(track.copyPermitted, "copy permitted");
        flag(track.fourChannel, "four channels");
        out += TrackRow(std::to_string(track.number), Shown(track.session),
                        std::to_string(track.start), Msf(track.start), Shown(track.length),
                        track.length ? Msf(*track.length) : "", track.data ? "data" : "audio",
                        track.isrc   ? *track.isrc
                        : track.data ? "-"
                                     : kUnknown,
                        flags.empty() ? "-" : flags);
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
        for (const readers::IndexPoint& index :
             track.indexes.value_or(std::vector<readers::IndexPoint>{})) {
            indexes += (indexes.empty() ? "" : ", ") + std::string("index ") +
                       std::to_string(index.number) + " at " + FramesAndMsf(index.start);
        }
        out += "  Track " + std::to_string(track.number) + ": pregap " +
               FramesAndMsf(track.pregap.value_or(0)) + "; " + indexes + '\n';
    }
    Line(out, "Search",
         std::to_string(disc.gapSearch->commands) + " READ CDs, " +
             std::to_string(disc.gapSearch->sectors) + " sectors");
}

void DriveText(std::string& out, const DriveReport& drive) {
    out += "Drive " + std::to_string(drive.adapter) + ":" + std::to_string(drive.target) + ":" +
           std::to_string(drive.lun) + '\n';
    if (drive.kernelAddress) {
        Line(out, "Kernel address", *drive.kernelAddress + " (host:channel:target:LUN)");
    }
    Line(out, "Vendor", Shown(drive.vendor));
    Line(out, "Product", Shown(drive.product));
    Line(out, "Revision", Shown(drive.revision));
    Line(out, "Removable", YesNo(drive.removable));
    Line(out, "Reads", Joined(drive.reads));
    Line(out, "Writes", Joined(drive.writes));
    Line(out, "Maximum read speed", Shown(drive.maxReadSpeedKBps, " kB/s"));
    Line(out, "Buffer", Shown(drive.bufferKiB, " KiB"));
    out += "Media\n";
    Line(out, "Current profile", Shown(drive.profile));
    Line(out, "Profiles", Joined(drive.profiles));
    out += "Disc\n";
    if (!drive.disc) {
        out += "  none read\n";
    } else {
        const DiscReport& disc = *drive.disc;
        Line(out, "Status", Shown(disc.status));
        Line(out, "Erasable", YesNo(disc.erasable));
        Line(out, "Sessions", Shown(disc.sessions));
        Line(out, "Tracks",
             std::to_string(disc.firstTrack) + " to " + std::to_string(disc.lastTrack));
        Line(out, "Lead-out", std::to_string(disc.leadOut) + " (" + Msf(disc.leadOut) + ")");
        Line(out, "MCN", disc.mcn ? *disc.mcn : std::string(kUnknown));
        Line(out, "MusicBrainz ID", disc.ids ? disc.ids->musicbrainzId : kUnknown);
        Line(out, "MusicBrainz URL", disc.ids ? disc.ids->musicbrainzUrl : kUnknown);
        Line(out, "freedb ID", disc.ids ? disc.ids->freedbId : kUnknown);
        TrackSection(out, disc);
        GapSection(out, disc);
        CdTextSection(out, disc.cdText);
    }
    out += "Failures\n";
    if (drive.errors.empty()) {
        out += "  none\n";
    }
    for (const Failure& failure : drive.errors) {
        out += "  " + failure.command + ": " + failure.text +
               (failure.refused ? " (not supported)" : "") + '\n';
    }
}

}  // namespace

std::string Msf(std::uint32_t frames) {
    char buffer[16];
    static_cast<void>(
        std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u",
                      frames / (readers::kFramesPerSecond * readers::kSecondsPerMinute),
                      frames / readers::kFramesPerSecond % readers::kSecondsPerMinute,
                      frames % readers::kFramesPerSecond));
    return buffer;
}

std::string WriteText(const std::vector<DriveReport>& drives) {
    std::string out;
    for (std::size_t k = 0; k < drives.size(); ++k) {
        if (k > 0) {
            out += '\n';
        }
        DriveText(out, drives[k]);
    }
    return out;
}

}  // namespace report
