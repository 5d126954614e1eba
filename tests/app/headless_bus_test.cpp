// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on emulated buses: the headless runner with ASPISHIM_BUS set, its nine
// boxes compared line by line with what each bus must give.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/rip_files.h"
#include "tests/support/run_command.h"
#include "tests/support/shim_bus.h"

namespace {

using Lines = std::vector<std::string>;

// Ends in a slash, so a sample's file name can be appended directly.
const std::string kSamples = TOCINFO_SOURCE_DIR "/samples/";

// One run of the runner and what it must print. The bus file is passed in ASPISHIM_BUS, the
// options follow the program name as shell words, and boxes[k] is the line of Text(k+1), so
// boxes[3] is Text4. Rows that leave out the exit status expect success.
struct Case {
    const char* name;
    std::string busFile;  // a sample, or one written by the test
    std::string options;
    Lines boxes;  // Text1 to Text9, after "TextN: "
    int exitStatus = 0;
};

// The runner's exit statuses besides 0.
constexpr int kNoLayer = 3;
// The layer is there but shows no CD-ROM drive, so Text4 says "yes", unlike with kNoLayer.
constexpr int kNoCdRom = 4;
// The boxes are still printed in full with this status: a failed TOC, for example, can stand
// beside a good CD-TEXT listing.
constexpr int kReadFailed = 5;

// Text3 as every press writes it on this machine: the running kernel's version, read apart from
// the program.
std::string ThisKernel() {
    // The lambda runs at the first call only, so uname is started once however many rows ask for
    // the text.
    static const std::string text = [] {
        const auto release = testing_support::RunCommand("uname -r");
        unsigned major = 0;
        unsigned minor = 0;
        // Both numbers have to be read: "6.1.0-18-amd64" converts two and passes, a bare "6"
        // converts one and is reported. The || keeps sscanf from running on the output of a failed
        // command.
        if (release.exitCode != 0 ||
            std::sscanf(release.output.c_str(), "%u.%u", &major, &minor) != 2) {
            // ADD_FAILURE marks the test as failed but goes on, which a function returning a value
            // needs; the ASSERT macros return without one. Numbers that were not read stay 0 in
            // the text.
            ADD_FAILURE() << "no kernel release from uname: " << release.output;
        }
        return std::to_string(major) + "." + std::to_string(minor) + ", Linux";
    }();
    return text;
}

// A run that ends before any drive: only the operating system's box is written.
Lines OsVersionOnly() {
    // A box that nothing wrote to still holds its own name, so its printed line reads "Text1:
    // Text1". Finding the name there is how a test sees that a box was left alone.
    return {"Text1", "Text2", ThisKernel(), "Text4", "Text5", "Text6", "Text7", "Text8", "Text9"};
}

// Differs from OsVersionOnly in Text4 alone, index 3, which tells whether the layer is present.
Lines NoLayer() {
    Lines boxes = OsVersionOnly();
    boxes[3] = "no";
    return boxes;
}

// The layer answers, so Text4 is "yes", and the message about the missing device takes the place
// of the drive's location in Text1. The drive's other boxes keep their names.
Lines NoCdRom() {
    Lines boxes = OsVersionOnly();
    boxes[0] = "No CD-ROM device found";
    boxes[3] = "yes";
    return boxes;
}

// Text9 as the runner prints it on one line. The doubled backslashes are meant: the runner writes
// a line end as the four characters \r\n, not as the two control bytes. With no titles the result
// ends after the line of dashes, as the row with short replies needs.
std::string Listing(const std::string& album, const std::string& artist,
                    const std::vector<std::string>& titles) {
    std::string listing = "Album name: " + album + "\\r\\nArtist name: " + artist + "\\r\\n" +
                          std::string(45, '-') + "\\r\\n";
    // Tracks count from 1 and an empty title keeps its line: {"One", "", "Three"} gives "1) One",
    // "2) " and "3) Three".
    for (std::size_t k = 0; k < titles.size(); ++k) {
        listing += std::to_string(k + 1) + ") " + titles[k] + "\\r\\n";
    }
    return listing;
}

// Ten track starts and then the lead-out, 180948, in frames of 1/75 second. Each number brings its
// own space, which makes two after the colon.
const std::string kDemoToc =
    "TOC:  150 16590 35890 51002 67935 88811 105783 121720 140630 161197 180948";

// Used by every row whose disc texts must come through whole, among them the rows where only the
// TOC or the INQUIRY fails.
std::string DemoListing() {
    return Listing("Harbour Lights At Dawn", "The Paper Lanterns",
                   {"Morning Ferry", "Salt On The Window", "Lantern Street", "Gulls Over Pier Nine",
                    "The Lighthouse Keeper's Waltz", "Low Tide Letters", "Copper Rain",
                    "Nightwatch", "Fog Horn Lullaby", "Home Before The Tide"});
}

// The texts for Text5 to Text7: vendor, product and revision. They keep the blanks that fill the
// INQUIRY fields of 8, 16 and 4 characters, because the boxes show the fields untrimmed.
const char* const kLumentek[] = {"LUMENTEK", "CDR-5200 QUAD   ", "2.10"};
const char* const kOrbital[] = {"ORBITAL ", "CD-ROM XR-32    ", "1.07"};
// What a drive reports when its bus file gives no identity; most of the buses written by the test
// rely on it.
const char* const kDefault[] = {"EMULATED", "CD-ROM          ", "1.00"};

// Puts the parts in box order: location in Text1, TOC in Text2, kernel in Text3, layer in Text4,
// identity in Text5 to Text7, removable in Text8, listing in Text9. Taking the identity as a
// reference to an array of three rejects the wider arrays at compile time and still lets a row
// pass a braced list.
Lines Boxes(const std::string& location, const std::string& toc, const char* const (&identity)[3],
            const std::string& removable, const std::string& listing) {
    // Text4 is fixed at "yes" because a drive can only have been found through a layer that is
    // present.
    return {location,    toc,         ThisKernel(), "yes",  identity[0],
            identity[1], identity[2], removable,    listing};
}

// Adapter 0, target 3, where most samples and written buses place their drive.
const std::string kAt03 = "Host Adapter: 0     Device ID: 3";
// The numbers are printed in hexadecimal, hence 3A. The words in brackets are the reading of the
// sense key and of the code with its qualifier.
const std::string kNoMedium =
    "TOC: error in IO, CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A Qualifier=0 "
    "(Not Ready: Medium not present)";
// With the runner's --event-wait-ms 200.
const std::string kTimedOut =
    "TOC: error in IO, timed out after 0.2 s, CmdStatus=0 HaStat=0 TargetStat=0 Sense Key=0 "
    "Sense Code=0 Qualifier=0";
// Stands in Text9 both when a disc has no CD-TEXT and when no disc could be read, so it alone does
// not tell the two apart.
const std::string kNoCdText = "No CD-TEXT available on this disc...";

// Ninety-nine is the highest track number a CD can have, so this row exercises the longest TOC and
// a long CD-TEXT. The expected values are computed instead of being written out.
Case NinetyNineTracks() {
    std::string toc = "TOC: ";
    std::vector<std::string> titles;
    for (int track = 0; track < 99; ++track) {
        // Starts lie 2250 frames apart, 30 seconds at 75 frames a second, after the 150 frames of
        // the first two seconds. Track 99 has index 98 and starts at 150 + 2250 * 98 = 220650.
        toc += ' ' + std::to_string(150 + 2250 * track);
        titles.push_back("Miniature No. " + std::to_string(track + 1));
    }
    // Written separately because it is off the step: 150 + 2250 * 99 would be 222900, while this
    // disc's last track is 150 frames longer.
    toc += " 223050";
    return {"99 tracks", kSamples + "99-tracks.json", "",
            Boxes(kAt03, toc, kLumentek, "yes",
                  Listing("Ninety-Nine Miniatures", "Quartet Of Small Hours", titles))};
}

// The drive serves the readers' own fixtures as its replies.
Case FixtureReplies(const std::string& busFile) {
    std::string toc = "TOC: ";
    for (int track = 0; track < 99; ++track) {
        // A step of 3375 frames is 45 seconds. The last start is 150 + 3375 * 98 = 330900, and
        // here the lead-out added below is exactly one more step, 334275.
        toc += ' ' + std::to_string(150 + 3375 * track);
    }
    toc += " 334275";
    // The bus file also describes a disc with a single track, yet 99 tracks are expected: the
    // reply files take precedence over the disc. The listing has only three titles, since its
    // length follows the CD-TEXT and not the TOC. INQUIRY is not replaced, so the default identity
    // appears.
    return {"replies from the hex fixtures", busFile, "",
            Boxes(kAt03, toc, kDefault, "yes",
                  Listing("Northern Lights", "The Examples",
                          {"Aurora", "Polar Night", "Midnight Sun Suite"}))};
}

// Builds the whole table, writing the small buses into dir as it goes. The cases hold only the
// paths of those files, so the directory has to outlast them.
std::vector<Case> Cases(const testing_support::TempDirectory& dir) {
    // Writes one bus and returns its path, which lets a row keep its JSON next to the boxes
    // expected from it.
    const auto written = [&dir](const char* name, const std::string& json) {
        return dir.Write(name, json).string();
    };
    // Only the INQUIRY is lost here. TOC and listing stay those of the demo disc, while Text8
    // becomes "unknown" because the removable flag is part of the INQUIRY reply.
    Lines lostInquiry = Boxes(kAt03, kDemoToc, kDefault, "unknown", DemoListing());
    // Indexes 4 to 6 are Text5 to Text7. They are expected to be empty, not to hold their names:
    // the drive was found and the boxes were written.
    lostInquiry[4] = lostInquiry[5] = lostInquiry[6] = "";
    // All the commands fail here: Text2 carries the sense data, the identity is emptied below, and
    // Text9 falls back to the text for a disc without CD-TEXT.
    Lines failing = Boxes(kAt03,
                          "TOC: error in IO, CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=3 "
                          "Sense Code=2 Qualifier=0 (Medium Error: No seek complete)",
                          kDefault, "unknown", kNoCdText);
    failing[4] = failing[5] = failing[6] = "";
    // Times in the buses are minutes:seconds:frames, and a TOC shows them as frames: "00:02:00" is
    // 2 * 75 = 150 and "00:12:00" is 900, so a disc with one track gives "150 900". A type 5
    // device without any drive settings acts as the default drive with an empty tray. In the short
    // reply, 92 bytes are a 4-byte header and 11 descriptors of 8, ten tracks and the lead-out;
    // the 12 that arrive hold the header and one descriptor.
    return {
        {"demo", kSamples + "demo-bus.json", "",
         Boxes(kAt03, kDemoToc, kLumentek, "yes", DemoListing())},
        {"empty tray", kSamples + "empty-tray.json", "",
         Boxes(kAt03, kNoMedium, kLumentek, "yes", kNoCdText), kReadFailed},
        {"disc without CD-TEXT", kSamples + "no-cd-text.json", "",
         Boxes(kAt03, "TOC:  150 57010 72205 89851", kOrbital, "yes", kNoCdText)},
        {"raw CD-TEXT file", kSamples + "raw-cd-text.json", "",
         Boxes(kAt03, "TOC:  150 18930 40575 61887", kOrbital, "yes",
               Listing("Paper Boats", "Harbour Choir", {"Drift", "Undertow", "Landfall"}))},
        NinetyNineTracks(),
        {"second adapter, LUN 1 unseen", kSamples + "two-adapters.json", "",
         Boxes("Host Adapter: 1     Device ID: 6", kDemoToc, kOrbital, "yes", DemoListing())},
        {"absent layer", kSamples + "fault-absent-layer.json", "", NoLayer(), kNoLayer},
        {"no adapters", kSamples + "fault-no-adapters.json", "", NoCdRom(), kNoCdRom},
        {"adapters without a CD-ROM device",
         written("disk-only.json", R"({"adapters": [{"devices": [{"target": 0, "type": 0}]}]})"),
         "", NoCdRom(), kNoCdRom},
        {"status 0 counts no adapters",
         written("status0.json", R"({"supportStatus": 0, "adapterCount": 243,
                                     "adapters": [{"devices": [{"target": 0, "type": 5}]}]})"),
         "", NoCdRom(), kNoCdRom},
        {"low byte 18 reaches the third adapter",
         written("count18.json", R"({"adapterCount": 18, "adapters": [{}, {},
                                     {"devices": [{"target": 0, "type": 5}]}]})"),
         "", Boxes("Host Adapter: 2     Device ID: 0", kNoMedium, kDefault, "yes", kNoCdText),
         kReadFailed},
        {"identity bytes as they stand",
         written("identity.json", R"({"adapters": [{"devices": [{"target": 1, "type": 5,
             "drive": {"vendor": "ABCDEF", "product": "P", "revision": "9", "removable": 1,
                       "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"}}}]}]})"),
         "",
         Boxes("Host Adapter: 0     Device ID: 1", "TOC:  150 900",
               {"ABCDEF  ", "P               ", "9   "}, "yes", kNoCdText)},
        {"a disc just put in: a unit attention, then three seconds of spinning up",
         written("spinning-up.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5,
             "drive": {"unitAttentionOnLoad": true, "becomingReadyMs": 3000,
                       "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"}}}]}]})"),
         "", Boxes(kAt03, "TOC:  150 900", kDefault, "yes", kNoCdText)},
        {"fixed medium, an empty title, an album that fills its pack",
         written("texts.json", R"({"adapters": [{"devices": [{"target": 0, "type": 5,
             "drive": {"removable": false, "disc": {"title": "Eleven Char",
                 "tracks": [{"start": "00:02:00", "title": ""},
                            {"start": "00:04:00", "title": "Second"}],
                 "leadOut": "00:12:00"}}}]}]})"),
         "",
         Boxes("Host Adapter: 0     Device ID: 0", "TOC:  150 300 900", kDefault, "no",
               Listing("Eleven Char", "", {"", "Second"}))},
        {"an untitled track between two titled ones",
         written("one-none-three.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5,
             "drive": {"disc": {"tracks": [{"start": "00:02:00", "title": "One"},
                                           {"start": "00:04:00"},
                                           {"start": "00:06:00", "title": "Three"}],
                                "leadOut": "00:12:00"}}}]}]})"),
         "",
         Boxes(kAt03, "TOC:  150 300 450 900", kDefault, "yes",
               Listing("", "", {"One", "", "Three"}))},
        {"MS-JIS disc", kSamples + "ms-jis.json", "",
         Boxes(kAt03, "TOC:  150 16595 35627 51811 67690 84536 104255", kLumentek, "yes",
               Listing("夜明けの港", "紙の提灯楽団",
                       {"朝の渡し船", "窓に塩", "灯籠通り", "灯籠通り", "", "潮が引く前に帰る"}))},
        // A sheet's ASCII and half-width katakana go out in MS-JIS full-width and come back so.
        {"Japanese rip sheet", kSamples + "japanese-sheet.json", "",
         Boxes(kAt03, "TOC:  150 18310 41400", kLumentek, "yes",
               Listing("夜明けの港　Ｂｅｓｔ　２０２４", "紙の提灯楽団",
                       {"朝の渡し船　（Ｉｎｔｒｏ）", "ガラスの窓"}))},
        // CATALOG and ISRC are the Q sub-channel's, so a sheet with no other text has no CD-TEXT.
        {"sheet with ISRCs only", kSamples + "isrc-mcn.json", "",
         Boxes(kAt03, "TOC:  150 14590 31740 52502", kOrbital, "yes", kNoCdText)},
        {"Enhanced CD", kSamples + "enhanced-cd.json", "",
         Boxes(kAt03, "TOC:  150 22460 50197 80614 100828 133318 144712 176300 206300", kLumentek,
               "yes",
               Listing("Seven Rooms", "The Paper Lanterns",
                       {"Hall", "Stair", "Attic", "Cellar", "Kitchen", "Study", "Garden", ""}))},
        // Text9 holds the listing byte for byte, though the box itself shows a space for the
        // no-break space and a line break for the lone CR; control characters are escaped by
        // their code, C1 ones too.
        {"texts the box would not give back",
         written("read-back.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5,
             "drive": {"disc": {"title": "A\u00a0B", "tracks": [
                 {"start": "00:02:00", "title": "lone\rCR"},
                 {"start": "00:04:00", "title": "in\r\nside"},
                 {"start": "00:06:00", "title": "\u0085\u007f\u0001\t\\"}],
                 "leadOut": "00:12:00"}}}]}]})"),
         "",
         Boxes(kAt03, "TOC:  150 300 450 900", kDefault, "yes",
               Listing("A\u00a0B", "", {"lone\\rCR", "in\\r\\nside", "\\x85\\x7f\\x01\\t\\\\"}))},
        FixtureReplies(written("fixtures.json", R"({"adapters": [{"devices": [{"target": 3,
            "type": 5, "drive": {"commands": {
                "readToc": {"replyHex": ")" TOCINFO_SOURCE_DIR
                                                R"(/tests/fixtures/toc_99_tracks.hex"},
                "readCdText": {"replyHex": ")" TOCINFO_SOURCE_DIR
                                                R"(/tests/fixtures/cd_text_two_blocks.hex"}},
            "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"}}}]}]})")),
        {"bad CUE sheet", kSamples + "fault-bad-cue.json", "",
         Boxes(kAt03, kNoMedium, kDefault, "yes", kNoCdText), kReadFailed},
        {"failing commands", kSamples + "fault-failing-commands.json", "", failing, kReadFailed},
        // The TOC transfer ends after the first descriptor: the layer says so, and no zeroed
        // descriptor is read as a track.
        {"short replies", kSamples + "fault-short-replies.json", "",
         Boxes(kAt03, "TOC: invalid reply (cut short: 12 of 92 bytes)", {"LUMENTEK", "CDR-", ""},
               "yes", Listing("Harbour Lights At Dawn", "", {})),
         kReadFailed},
        // Text8 tests byte 1 whole: a device-type modifier without RMB is "yes" here, while the
        // report says the medium is not removable.
        {"a fixed drive with a device-type modifier",
         TOCINFO_SOURCE_DIR "/tests/fixtures/inquiry-modifier-bus.json", "",
         Boxes(kAt03, "TOC:  150 900", {"ACME", "CD-ROM  ", "1.0"}, "yes", kNoCdText)},
        {"TOC completes after the wait", kSamples + "fault-slow-toc.json", "--event-wait-ms 200",
         Boxes(kAt03, kTimedOut, kDefault, "yes", DemoListing()), kReadFailed},
        {"TOC never signals", kSamples + "fault-silent-toc.json", "--event-wait-ms 200",
         Boxes(kAt03, kDemoToc, kDefault, "yes", DemoListing())},
        // The window waits its whole limit: a TOC completing at 0.6 of it is read, one at 1.2
        // of it is not. The margins are wide, so that a slow machine changes neither.
        {"TOC completes well within the wait",
         written("toc-in-time.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5,
             "drive": {"commands": {"readToc": {"latencyMs": 1200}},
                       "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"}}}]}]})"),
         "--event-wait-ms 2000", Boxes(kAt03, "TOC:  150 900", kDefault, "yes", kNoCdText)},
        {"TOC completes after the wait's whole limit",
         written("toc-too-late.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5,
             "drive": {"commands": {"readToc": {"latencyMs": 2400}},
                       "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"}}}]}]})"),
         "--event-wait-ms 2000",
         Boxes(kAt03,
               "TOC: error in IO, timed out after 2 s, CmdStatus=0 HaStat=0 TargetStat=0 Sense "
               "Key=0 Sense Code=0 Qualifier=0",
               kDefault, "yes", kNoCdText),
         kReadFailed},
        {"TOC never completes", kSamples + "fault-lost-toc.json", "--event-wait-ms 200",
         Boxes(kAt03, kTimedOut, kDefault, "yes", DemoListing()), kReadFailed},
        {"INQUIRY never completes", kSamples + "fault-lost-inquiry.json", "--poll-limit-ms 200",
         lostInquiry, kReadFailed},
    };
}

// Makes the shell take the text literally, blanks and dollar signs included. The text must not
// contain a single quote, which would end the quoting early.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Runs the runner once for each case and compares the status and the complete output. One failing
// row does not stop the others, and SCOPED_TRACE puts the row's name into its failures.
TEST(EndToEnd, BusFilesGiveTheirNineBoxes) {
    // Declared before the table is built, so that the files named in the cases are there
    // throughout the loop.
    const testing_support::TempDirectory dir;
    // libcue's leak on a bad sheet is not the program's; sanitizer builds must not fail on it.
    const std::string suppressions = dir.Write("lsan.supp", "leak:libcue.so\n").string();
    for (const Case& c : Cases(dir)) {
        SCOPED_TRACE(c.name);
        // The assignments before the program name hold for this one run only. The options are the
        // one part left unquoted, because a row such as "--event-wait-ms 200" has to become two
        // words.
        const auto result = testing_support::RunCommand(
            "ASPISHIM_BUS=" + Quoted(c.busFile) +
            " LSAN_OPTIONS=suppressions=" + Quoted(suppressions) + " " +
            Quoted(TOCINFO_BIN_DIR "/tocinfo-headless") + " " + c.options + " 2>/dev/null");
        EXPECT_EQ(result.exitCode, c.exitStatus);
        std::string expected;
        for (std::size_t box = 0; box < c.boxes.size(); ++box) {
            // Indexes count from 0 and boxes from 1, so boxes[0] becomes the line "Text1: ...".
            expected += "Text" + std::to_string(box + 1) + ": " + c.boxes[box] + "\n";
        }
        // The output is compared whole, so an additional line or a changed order fails as well.
        EXPECT_EQ(result.output, expected);
    }
}

// A rip's sheet on the command line gives the boxes of the same sheet in a bus file.
TEST(EndToEnd, ACueSheetGivesTheBoxesOfItsBusFile) {
    const testing_support::TempDirectory dir;
    // The sheet goes into the same directory as the bus file below, which names it by its bare
    // file name. The test thus also depends on that name being looked up beside the bus file.
    const std::string sheet = testing_support::WriteEnhancedCdRip(dir).string();
    const std::string busFile =
        dir.Write("bus.json", R"({"adapters": [{"devices": [{"target": 0, "type": 5,
                      "drive": {"disc": {"cue": "rip.cue"}}}]}]})")
            .string();
    const std::string runner = Quoted(TOCINFO_BIN_DIR "/tocinfo-headless");
    const auto byBusFile =
        testing_support::RunCommand("ASPISHIM_BUS=" + Quoted(busFile) + " " + runner);
    EXPECT_EQ(byBusFile.exitCode, 0);
    // Pins one line to known numbers, since the comparison at the end would also hold if both runs
    // were wrong in the same way. The newlines at both ends make it match a whole line, not the
    // start of a longer TOC.
    EXPECT_NE(byBusFile.output.find(
                  "\nText2: TOC:  150 22460 50197 80614 100828 133318 144712 176300 179300\n"),
              std::string::npos)
        << byBusFile.output;
    // ASPISHIM_BUS names the demo bus on purpose: --cue has to win over the environment, or the
    // demo disc's boxes would appear.
    const auto bySheet =
        testing_support::RunCommand("ASPISHIM_BUS=" + Quoted(kSamples + "demo-bus.json") + " " +
                                    runner + " --cue " + Quoted(sheet));
    EXPECT_EQ(bySheet.exitCode, 0);
    // Equality over all nine boxes also fixes where --cue puts its drive and what identity it has:
    // adapter 0, target 0 and the defaults, as in the bus file above.
    EXPECT_EQ(bySheet.output, byBusFile.output);
}

// Disc texts reach the trace as they reach standard output: a title that would clear or
// retitle the terminal shows as escapes, and no control byte but the line ends gets through.
TEST(EndToEnd, TraceEscapesDiscTexts) {
    const testing_support::TempDirectory dir;
    const std::string bus = dir.Write("hostile.json", R"({"adapters": [{"devices": [{"target": 0,
        "type": 5, "drive": {"disc": {"title": "\u001b[2J\u0007\b\rGone", "performer": "A\\B",
            "tracks": [{"start": "00:02:00", "title": "T\u001b]0;owned\u0007"}],
            "leadOut": "00:12:00"}}}]}]})")
                                .string();
    // The order of the redirections matters: standard error first joins the captured output, then
    // standard output alone is thrown away. The other way round, both would go to /dev/null and
    // nothing would be captured.
    const auto result = testing_support::RunCommand("ASPISHIM_BUS=" + Quoted(bus) + " " +
                                                    Quoted(TOCINFO_BIN_DIR "/tocinfo-headless") +
                                                    " --trace 2>&1 >/dev/null");
    EXPECT_EQ(result.exitCode, 0);
    // The added newline demands that each text begin a line of the trace. A real backslash is
    // doubled, so "A\B" on the disc shows as "A\\B" and cannot be mistaken for an escape.
    for (const std::string line :
         {"\\x1b[2J\\x07\\x08\\rGone\n", "T\\x1b]0;owned\\x07\n", "A\\\\B\n"}) {
        EXPECT_NE(result.output.find("\n" + line), std::string::npos) << line;
    }
    for (const char c : result.output) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the comparison with
        // 0x20, though UTF-8 text may contain them.
        const auto byte = static_cast<unsigned char>(c);
        // Newline is the only control character let through; DEL, 0x7F, lies above the others and
        // needs its own test.
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << "raw byte " << int{byte};
    }
}

// The first run has CD-ROM drives on both adapters: the one at HA:1 ID:6 is read, and the one at
// HA:0 ID:0 is only listed. The second run has an empty tray, where the trace must say how often
// the failed command was tried.
TEST(EndToEnd, TheTraceNamesTheOtherDrivesAndTheAttemptsOfAFailedCommand) {
    const auto result = testing_support::RunCommand(
        "ASPISHIM_BUS=" + Quoted(kSamples + "two-adapters.json") + " " +
        Quoted(TOCINFO_BIN_DIR "/tocinfo-headless") + " --trace 2>&1 >/dev/null");
    EXPECT_EQ(result.exitCode, 0);
    // Both lines are sought as one string, so the list of other drives has to follow the chosen
    // drive directly.
    EXPECT_NE(result.output.find("CDROM  HA:1  ID:6  LU:0\nOther CD-ROM drives: HA:0 ID:0\n"),
              std::string::npos)
        << result.output;
    const auto empty = testing_support::RunCommand(
        "ASPISHIM_BUS=" + Quoted(kSamples + "empty-tray.json") + " " +
        Quoted(TOCINFO_BIN_DIR "/tocinfo-headless") + " --trace 2>&1 >/dev/null");
    // The count is part of the expected text: an empty tray is reported after a single attempt and
    // not tried again.
    EXPECT_NE(empty.output.find("ReadTOC: error in IO CmdStatus=4 HaStat=0 TargetStat=2 Sense "
                                "Key=2 Sense Code=3A Qualifier=0 (Not Ready: Medium not "
                                "present), 1 attempt\n"),
              std::string::npos)
        << empty.output;
}

// The screenshot's path as an attacker or a mistake leaves it: the runner replaces what is
// there instead of following or opening it, and a path it cannot write is one line and status 1.
TEST(EndToEnd, TheScreenshotReplacesALinkOrAFifoAndNamesAPathItCannotWrite) {
    const testing_support::TempDirectory dir;
    // The file behind the link. Its content is compared at the end, which shows whether a
    // screenshot was written through the link.
    const std::filesystem::path victim = dir.Write("victim", "keep me");
    std::filesystem::create_symlink(victim, dir.Path() / "linked.png");
    // An ASSERT, because without the FIFO in place the second name below would test nothing but an
    // ordinary new file.
    ASSERT_EQ(mkfifo((dir.Path() / "fifo.png").c_str(), 0600), 0);
    // A runner that opened the FIFO would wait for a reader for ever.
    const std::string runner = "ASPISHIM_BUS=" + Quoted(kSamples + "demo-bus.json") +
                               " timeout 60 " + Quoted(TOCINFO_BIN_DIR "/tocinfo-headless") +
                               " --screenshot ";
    for (const char* name : {"linked.png", "fifo.png"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path shot = dir.Path() / name;
        const auto result = testing_support::RunCommand(runner + Quoted(shot) + " 2>&1 >/dev/null");
        // If the runner hangs on the FIFO, timeout ends it and returns 124, so the hang shows up
        // as a wrong status.
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(
            result.output.find("tocinfo-headless: screenshot written to " + shot.string() + "\n"),
            std::string::npos)
            << result.output;
        // symlink_status looks at the name itself. Plain status would follow a link that was still
        // there and report its regular target. The ASSERT also protects the next step, as opening
        // a leftover FIFO for reading would block the test.
        ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(shot)));
        std::ifstream png(shot, std::ios::binary);
        // Filled with zero bytes, so a file shorter than 8 bytes leaves some of them in place and
        // fails the comparison.
        std::string magic(8, '\0');
        png.read(magic.data(), 8);
        // The fixed 8-byte signature that begins every PNG file.
        EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
    }
    std::ifstream kept(victim);
    // The empty braces make the end-of-stream iterator, so the file is read to its end and
    // appended bytes would be noticed too.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    // The directory "missing" is never created, so the system's answer is "No such file or
    // directory" whatever rights the user has.
    const std::filesystem::path nowhere = dir.Path() / "missing" / "shot.png";
    const auto failed = testing_support::RunCommand(runner + Quoted(nowhere) + " 2>&1 >/dev/null");
    // Status 1 keeps a screenshot that could not be written apart from the drive and layer
    // results, 3 to 5.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.output.find("tocinfo-headless: cannot write the screenshot to " +
                                 nowhere.string() + ": No such file or directory\n"),
              std::string::npos)
        << failed.output;
}

}  // namespace
