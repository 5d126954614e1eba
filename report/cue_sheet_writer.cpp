// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/cue_sheet_writer.h"
#include "wire/msf.h"

#include <algorithm>
#include <cstdint>

#include "report/text_writer.h"

namespace report {
namespace {

using mmc::kLeadInFrames;

// Keeps the last two decimal digits and pads with a zero: 7 gives "07", 123 gives "23".
std::string TwoDigits(int number) {
    return std::string(1, static_cast<char>('0' + number / 10 % 10)) +
           static_cast<char>('0' + number % 10);
}

// Expands the pattern in one pass, each % taking the character after it along, so "%%n" gives the
// text "%n" and no number. Sequences that CheckCueFilePattern refuses still give something here:
// an unknown one leaves its second character, a % at the end stays as it is.
std::string FileName(std::string_view pattern, int track) {
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            name += pattern[i + 1] == 'n' ? TwoDigits(track) : std::string(1, pattern[i + 1]);
            ++i;
        } else {
            name += pattern[i];
        }
    }
    return name;
}

// A sheet's string cannot hold a double quote, and a line break would end its line.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? '\'' : (c == '\n' || c == '\r') ? ' ' : c;
    }
    return quoted + "\"";
}

// An absent field writes no line, but one that is present and empty is still written, as a pair of
// quotes.
void Texts(std::string& out, const std::string& indent, const readers::CdTextFields& fields) {
    const std::pair<const char*, const std::optional<std::string>*> named[] = {
        {"TITLE", &fields.title},           {"PERFORMER", &fields.performer},
        {"SONGWRITER", &fields.songwriter}, {"COMPOSER", &fields.composer},
        {"ARRANGER", &fields.arranger},     {"MESSAGE", &fields.message},
    };
    for (const auto& [keyword, value] : named) {
        if (*value) {
            out += indent + keyword + " " + Quoted(**value) + "\n";
        }
    }
}

// The pointer goes into disc.cdText, so it holds only while the disc is alive and its blocks are
// unchanged. Null stands both for CD-TEXT that is unknown and for a disc without a block 0.
const readers::CdTextBlock* BlockZero(const DiscReport& disc) {
    if (!disc.cdText) {
        return nullptr;
    }
    const auto found = std::find_if(disc.cdText->begin(), disc.cdText->end(),
                                    [](const readers::CdTextBlock& b) { return b.block == 0; });
    return found == disc.cdText->end() ? nullptr : &*found;
}

const readers::CdTextFields* TrackTexts(const readers::CdTextBlock* block, int number) {
    if (block == nullptr) {
        return nullptr;
    }
    const auto found =
        std::find_if(block->tracks.begin(), block->tracks.end(),
                     [number](const readers::CdTextTrack& t) { return t.number == number; });
    return found == block->tracks.end() ? nullptr : &found->fields;
}

// Where the track's file begins: its INDEX 00 when the search found one, else its INDEX 01;
// track 1's at 00:02:00.
std::uint32_t FileStart(const TrackReport& track, bool first) {
    if (first) {
        return kLeadInFrames;
    }
    return track.start - track.pregap.value_or(0);
}

// A session unknown on either side counts as no change, so no REM SESSION is written on a guess.
bool LaterSession(const TrackReport& before, const TrackReport& track) {
    return before.session && track.session && *track.session > *before.session;
}

}  // namespace

std::optional<std::string> CheckCueFilePattern(std::string_view pattern) {
    bool number = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // As a signed char, a byte from 0x80 up, as in UTF-8 names, would be negative and be
        // refused as a control character.
        const auto c = static_cast<unsigned char>(pattern[i]);
        if (c < 0x20 || c == 0x7F || c == '"') {
            return std::string("it holds a quote or a control character");
        }
        if (c == '%') {
            // The test for the pattern's end comes first, so that pattern[i + 1] is not read past
            // it.
            if (i + 1 == pattern.size() || (pattern[i + 1] != 'n' && pattern[i + 1] != '%')) {
                return std::string("% is followed by neither n nor %");
            }
            number = number || pattern[i + 1] == 'n';
            // Steps over the second character, as FileName does; otherwise the second % of "%%n"
            // would pair with the n and count as a track number.
            ++i;
        }
    }
    if (!number) {
        return std::string("it has no %n for the track number");
    }
    return std::nullopt;
}

std::string WriteCueSheet(const DiscReport& disc, std::string_view filePattern) {
    std::string out;
    if (disc.mcn) {
        out += "CATALOG " + *disc.mcn + "\n";
    }
    const readers::CdTextBlock* block = BlockZero(disc);
    if (block != nullptr) {
        if (block->genre) {
            out += "REM GENRE " +
                   Quoted(block->genre->text.empty() ? block->genre->name : block->genre->text) +
                   "\n";
        }
        Texts(out, "", block->album);
        if (block->discId) {
            out += "DISC_ID " + Quoted(*block->discId) + "\n";
        }
    }
    const auto& tracks = disc.tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackReport& track = tracks[i];
        const bool first = i == 0;
        // The test of first guards tracks[i - 1], which does not exist for the first entry.
        if (!first && LaterSession(tracks[i - 1], track)) {
            // Before the session's own FILE: the standard lead-out, lead-in and pregap between
            // the sessions are in no file, as rippers write them.
            out += "REM SESSION " + TwoDigits(*track.session) + "\n";
        }
        out += "FILE " + Quoted(FileName(filePattern, track.number)) +
               (track.data ? " BINARY\n" : " WAVE\n");
        out += "  TRACK " + TwoDigits(track.number) + (track.data ? " MODE1/2352\n" : " AUDIO\n");
        std::string flags;
        // Pre-emphasis and four-channel may be unknown, and then count as not set.
        for (const auto& [set, word] : {std::pair{track.copyPermitted, "DCP"},
                                        std::pair{track.preEmphasis.value_or(false), "PRE"},
                                        std::pair{track.fourChannel.value_or(false), "4CH"}}) {
            if (set) {
                flags += std::string(" ") + word;
            }
        }
        if (!flags.empty()) {
            out += "    FLAGS" + flags + "\n";
        }
        if (track.isrc) {
            out += "    ISRC " + *track.isrc + "\n";
        }
        if (const readers::CdTextFields* texts = TrackTexts(block, track.number)) {
            Texts(out, "    ", *texts);
        }
        const std::uint32_t fileStart = FileStart(track, first);
        const bool foundPregap = track.pregap.value_or(0) > 0;
        // Without a found pregap, the first track's file starts at INDEX 01, and the frames before
        // it are only declared. A start at frame 182, with the lead-in's 150, gives PREGAP
        // 00:00:32 and INDEX 01 00:00:00.
        if (first && !foundPregap && track.start > kLeadInFrames) {
            out += "    PREGAP " + Msf(track.start - kLeadInFrames) + "\n";
        }
        // The absolute frame that is 00:00:00 in this track's file; the INDEX times below are
        // counted from it. A later track at 20000 with a pregap of 150 has its origin at 19850, so
        // INDEX 01 is at 00:02:00.
        const std::uint32_t origin = first && !foundPregap ? track.start : fileStart;
        if (foundPregap) {
            out += "    INDEX 00 00:00:00\n";
        }
        out += "    INDEX 01 " + Msf(track.start - origin) + "\n";
        for (const readers::IndexPoint& index :
             track.indexes.value_or(std::vector<readers::IndexPoint>{})) {
            // INDEX 00 and 01 are already written from the pregap and the track's start, so
            // repeating them from the search's list would give the track duplicates.
            if (index.number >= 2) {
                out +=
                    "    INDEX " + TwoDigits(index.number) + " " + Msf(index.start - origin) + "\n";
            }
        }
    }
    return out;
}

}  // namespace report
