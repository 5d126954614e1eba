// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/text_writer.h"

namespace {

// Every kind of line and cell once: a value not given, an empty list, a unit, a text to escape,
// the kernel address of a real drive, an audio track without its ISRC and a data track.
TEST(WriteText, LaysOutEachSectionAndEscapesTheDrivesTexts) {
    report::DriveReport drive;
    drive.adapter = 1;
    drive.target = 5;
    drive.lun = 2;
    drive.kernelAddress = "2:0:5:0";
    drive.nodes = std::vector<std::string>{"/dev/sr1", "/dev/sg5"};
    // The '[' is no hex digit, so the escape ends there and the byte is ESC. Sent raw, ESC [2J
    // clears a terminal; the raw string below expects the four characters \x1b in its place, and
    // \t for the tab in the product.
    drive.vendor = "LUMEN\x1b[2J";
    drive.product = "CDR\t5200";
    drive.removable = false;
    drive.profile = "CD-ROM";
    drive.profiles = std::vector<std::string>{"CD-ROM", "CD-R"};
    // Set but empty prints as "none", while the writes, never set here, print as "unknown".
    drive.reads = std::vector<std::string>{};
    drive.maxReadSpeedKBps = 7056;

    report::DiscReport disc;
    disc.status = "complete";
    disc.erasable = true;
    disc.firstTrack = 1;
    disc.lastTrack = 3;
    disc.leadOut = 90000;
    disc.mcn = "0123456789012";
    // Seventy-five frames make a second: a length of 22350 is 298 seconds, shown as 04:58:00, and
    // a start of 150 is 00:02:00 with nothing taken off. Track 3 is data, so its missing ISRC
    // prints "-" where audio track 2 prints "unknown", and its unset length leaves the M:S:F cell
    // blank.
    disc.tracks = {
        {1, 1, 150, 22350, false, true, true, false, "USXYZ0000001"},
        {2, std::nullopt, 22500, 30000, false, false, false, false, std::nullopt},
        {3, 2, 52500, std::nullopt, true, std::nullopt, true, std::nullopt, std::nullopt}};
    drive.disc = disc;
    // The true is what adds "(not supported)" to the line; the false in the other report adds
    // nothing.
    drive.errors = {{"GET CONFIGURATION", "Illegal Request", true}};

    // With only an error set, the kernel address and node lines are left out, not shown as
    // unknown, and without a disc the track table and the CD-TEXT line go too.
    report::DriveReport empty;
    empty.errors = {{"INQUIRY", "timed out", false}};

    // Compared as one text, so column widths, the order of the sections and the blank line between
    // two drives are all part of what is checked.
    EXPECT_EQ(report::WriteText({drive, empty}), R"(Drive 1:5:2
  Kernel address: 2:0:5:0 (host:channel:target:LUN)
  Device nodes: /dev/sr1, /dev/sg5
  Vendor: LUMEN\x1b[2J
  Product: CDR\t5200
  Revision: unknown
  Removable: no
  Reads: none
  Writes: unknown
  Maximum read speed: 7056 kB/s
  Buffer: unknown
Media
  Current profile: CD-ROM
  Profiles: CD-ROM, CD-R
Disc
  Status: complete
  Erasable: yes
  Sessions: unknown
  Tracks: 1 to 3
  Lead-out: 90000 (20:00:00)
  MCN: 0123456789012
  MusicBrainz ID: unknown
  MusicBrainz URL: unknown
  freedb ID: unknown
  AccurateRip ID: unknown
  CTDB TOC ID: unknown
Tracks
    #  Session   Start     M:S:F  Length     M:S:F  Type  ISRC          Flags
    1        1     150  00:02:00   22350  04:58:00  audio USXYZ0000001  pre-emphasis, copy permitted
    2  unknown   22500  05:00:00   30000  06:40:00  audio unknown       -
    3        2   52500  11:40:00 unknown            data  -             copy permitted
CD-TEXT: unknown
Failures
  GET CONFIGURATION: Illegal Request (not supported)

Drive 0:0:0
  Vendor: unknown
  Product: unknown
  Revision: unknown
  Removable: unknown
  Reads: unknown
  Writes: unknown
  Maximum read speed: unknown
  Buffer: unknown
Media
  Current profile: unknown
  Profiles: unknown
Disc
  none read
Failures
  INQUIRY: timed out
)");
}

// The text of one drive with this disc.
std::string TextOf(const report::DiscReport& disc) {
    report::DriveReport drive;
    drive.disc = disc;
    return report::WriteText({drive});
}

TEST(WriteText, TellsWhatTheDiscLacksFromWhatIsNotKnown) {
    using Blocks = std::vector<readers::CdTextBlock>;
    // The two spaces after "none" pick a padded table cell, which a line ending in "none" cannot
    // match.
    const struct {
        const char* name;
        bool answered;  // the drive answered for the codes
        std::optional<Blocks> cdText;
        std::vector<std::string> lines;
    } cases[] = {
        {"answered, none", true, Blocks{}, {"  MCN: none\n", "none  ", "CD-TEXT: none\n"}},
        {"failed reads",
         false,
         std::nullopt,
         {"  MCN: unknown\n", "unknown  ", "CD-TEXT: unknown\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report::DiscReport disc;
        disc.firstTrack = disc.lastTrack = 1;
        disc.leadOut = 20000;
        disc.mcnAnswered = c.answered;
        report::TrackReport track;
        track.number = 1;
        track.start = 150;
        track.isrcAnswered = c.answered;
        disc.tracks.push_back(track);
        // An empty list means the disc has no CD-TEXT; an unset one means that nobody knows.
        disc.cdText = c.cdText;
        const std::string text = TextOf(disc);
        for (const std::string& line : c.lines) {
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        }
    }
}

// A line a drive, whatever it lacks: a real drive's names, an emulated one's none, an identity
// or a disc the drive did not tell, and the failure that says why.
TEST(WriteListText, WritesOneLineADrive) {
    report::ListedDrive real;
    real.target = 3;
    real.kernelAddress = "2:0:3:0";
    real.nodes = std::vector<std::string>{"/dev/sr0", "/dev/sg3"};
    real.vendor = "QEMU";
    real.product = "QEMU CD-ROM";
    real.revision = "2.5+";
    real.discIn = true;
    // Copied once the real drive is filled in, so that the two lines differ in the nodes and the
    // disc alone.
    report::ListedDrive bare = real;
    bare.nodes = std::vector<std::string>{};
    bare.discIn = false;
    // No kernel address is set, which prints as "emulated", and discIn stays unset, which prints
    // as "disc unknown" and not as "no disc".
    report::ListedDrive emulated;
    emulated.adapter = 1;
    emulated.vendor = "LUMEN\x1b[2J";
    emulated.errors = {{"TEST UNIT READY", "timed out", false}};
    EXPECT_EQ(report::WriteListText({real, bare, emulated}),
              "Drive 0:3:0  kernel 2:0:3:0  nodes /dev/sr0 /dev/sg3  QEMU / QEMU CD-ROM / 2.5+  "
              "disc in\n"
              "Drive 0:3:0  kernel 2:0:3:0  nodes none  QEMU / QEMU CD-ROM / 2.5+  no disc\n"
              "Drive 1:0:0  emulated  LUMEN\\x1b[2J / unknown / unknown  disc unknown  "
              "(TEST UNIT READY: timed out)\n");
}

}  // namespace
