// SPDX-License-Identifier: GPL-3.0-or-later
// tocinfo-report --gaps as a whole process on the emulated bus: the sample disc's pregaps, index
// points and hidden track exactly as its CUE sheet states them, and a drive without READ CD.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace {

// Runs the built tocinfo-report through a shell on a bus file and checks the text it prints.
// Report starts the program and captures its output, and Section cuts one headed block out of that
// text for an exact comparison. The CUE sheet test compares the beginning of the output instead.
// Section gives "" both for a heading that is absent and for one with nothing under it, so a check
// against "" does not tell these two apart.
const std::string kSamples = TOCINFO_SOURCE_DIR "/samples/";

// Bus and options go into the shell command unquoted. That lets options carry several words, with
// quotes of its own around a value that needs them, but bus must be a path without spaces or shell
// characters. Standard error is dropped, so only standard output is compared.
testing_support::CommandResult Report(const std::string& bus, const std::string& options) {
    return testing_support::RunCommand(
        "ASPISHIM_BUS=" + bus + " " TOCINFO_BIN_DIR "/tocinfo-report " + options + " 2>/dev/null");
}

// Gives the indented lines below the heading. The heading must fill a whole line and follow a
// newline, so one on the very first line of the text is not found.
std::string Section(const std::string& text, const std::string& name) {
    const std::size_t begin = text.find("\n" + name + "\n");
    if (begin == std::string::npos) {
        return "";
    }
    // The 2 counts the newlines on both sides of the name: for "Gaps" found at 10, the body begins
    // at 10 + 4 + 2 = 16.
    const std::size_t body = begin + name.size() + 2;
    std::size_t end = body;
    while (end < text.size() && text[end] == ' ') {
        // Steps to the first character of the next line; the section ends where that is not a
        // space.
        end = text.find('\n', end) + 1;
    }
    return text.substr(body, end - body);
}

// Positions are frames, 75 to the second. Index 3 of track 2 is (4 * 60 + 30) * 75 + 33 = 20283 on
// the sheet, and 150 more makes 20433. A pregap is index 1 less index 0, as in 14550 - 14400 =
// 150, and it is 0 for track 4, which has no index 0.
TEST(GapsReport, TheSampleSheetsGapsExactly) {
    // pregaps.cue: INDEX 01 of track 1 at 00:40:00, track 2 INDEX 00 03:10:00, 01 03:12:00,
    // 02 04:00:00, 03 04:30:33, track 3 INDEX 00 06:00:74, 01 06:01:00, track 4 INDEX 01
    // 08:20:00, each 150 frames later on the disc.
    const auto result = Report(kSamples + "pregaps.json", "--gaps");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Section(result.output, "Gaps"),
              "  Hidden track: at 150 (00:02:00), length 3000 (00:40:00)\n"
              "  Track 1: pregap 3000 (00:40:00); index 0 at 150 (00:02:00), index 1 at 3150 "
              "(00:42:00)\n"
              "  Track 2: pregap 150 (00:02:00); index 0 at 14400 (03:12:00), index 1 at 14550 "
              "(03:14:00), index 2 at 18150 (04:02:00), index 3 at 20433 (04:32:33)\n"
              "  Track 3: pregap 1 (00:00:01); index 0 at 27224 (06:02:74), index 1 at 27225 "
              "(06:03:00)\n"
              "  Track 4: pregap 0 (00:00:00); index 1 at 37650 (08:22:00)\n"
              "  Search: 68 READ CDs, 68 sectors\n");
    EXPECT_EQ(Section(Report(kSamples + "pregaps.json", "").output, "Gaps"), "")
        << "searched only when asked";
}

// The file pattern, a hidden track found and one that is not searched for (its gap a PREGAP).
TEST(GapsReport, CueSheetOfTheSampleNamesItsFiles) {
    // The inner single quotes keep the shell from splitting the pattern at its spaces or reading
    // its parentheses. In the file name %n becomes the two-digit track number and %% a single
    // percent sign.
    const auto searched = Report(kSamples + "pregaps.json",
                                 "--gaps --cuesheet --cuesheet-files "
                                 "'Disc %n (100%%).wav'");
    EXPECT_EQ(searched.exitCode, 0);
    // Only the first file's part is compared. Without a second FILE line, find gives npos, substr
    // keeps the whole output and the comparison fails.
    EXPECT_EQ(searched.output.substr(0, searched.output.find("FILE \"Disc 02")),
              "FILE \"Disc 01 (100%).wav\" WAVE\n"
              "  TRACK 01 AUDIO\n"
              "    TITLE \"Before the First\"\n"
              "    INDEX 00 00:00:00\n"
              "    INDEX 01 00:40:00\n");
    // Without the search the same 40 seconds appear as a PREGAP, and INDEX 01 falls to 00:00:00,
    // as the gap is then not part of the file.
    const auto plain = Report(kSamples + "pregaps.json", "--cuesheet");
    EXPECT_EQ(plain.output.substr(0, plain.output.find("FILE \"02")),
              "FILE \"01.wav\" WAVE\n"
              "  TRACK 01 AUDIO\n"
              "    TITLE \"Before the First\"\n"
              "    PREGAP 00:40:00\n"
              "    INDEX 01 00:00:00\n");
}

// The emulated drive answers READ CD with sense key 5, Illegal Request, and asc 32 (0x20), the
// SCSI code for an unknown command. The report must then leave out the Gaps section, name the
// refusal and still succeed.
TEST(GapsReport, ADriveWithoutReadCdIsNotSupported) {
    const testing_support::TempDirectory dir;
    const auto bus = dir.Write("bus.json", std::string(R"({"adapters": [{"devices": [
        {"target": 3, "type": 5, "drive": {"latencyMs": 0,
         "commands": {"readCd": {"fail": {"senseKey": 5, "asc": 32}}},
         "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "01:00:00"}}}]}]})"));
    const auto result = Report(bus.string(), "--gaps");
    EXPECT_EQ(result.exitCode, 0) << "a refusal is no failed read";
    EXPECT_EQ(Section(result.output, "Gaps"), "");
    EXPECT_NE(result.output.find("\n  READ CD: CmdStatus=4"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("(not supported)\n"), std::string::npos);
}

}  // namespace
