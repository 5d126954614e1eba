// SPDX-License-Identifier: GPL-3.0-or-later
// tocinfo-report --gaps --cuesheet over a sample, served again as the sheet it printed (with
// track files of the lengths the sheet implies), gives the same disc: tracks, their control
// bits, ISRCs, pregaps and index points, the hidden track, the lead-out, the MCN and the
// CD-TEXT of block 0.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/rip_files.h"
#include "tests/support/run_command.h"
#include "tests/support/sparse_track_file.h"
#include "tests/support/temp_directory.h"

namespace {

using nlohmann::json;

constexpr std::uint32_t kLeadIn = 150;
constexpr std::uint32_t kSessionGap = 11400;

std::string Report(const std::string& bus, const std::string& options) {
    const auto result = testing_support::RunCommand("ASPISHIM_BUS=" + bus +
                                                    " " TOCINFO_BIN_DIR "/tocinfo-report --gaps " +
                                                    options + " 2>/dev/null");
    EXPECT_EQ(result.exitCode, 0) << bus << " " << options;
    return result.output;
}

// Where each track's file begins and ends, as the sheet's FILEs and gaps have it.
void WriteTrackFiles(const std::filesystem::path& dir, const json& disc) {
    const json& tracks = disc.at("tracks");
    auto begins = [&tracks](std::size_t i) {
        const json& track = tracks[i];
        const auto start = track.at("start").get<std::uint32_t>();
        const auto pregap = track.at("pregap").get<std::uint32_t>();
        return i == 0 ? (pregap > 0 ? kLeadIn : start) : start - pregap;
    };
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        std::uint32_t ends = disc.at("leadOut").get<std::uint32_t>();
        if (i + 1 < tracks.size()) {
            const bool later = tracks[i + 1].at("session") != tracks[i].at("session");
            ends = later ? tracks[i + 1].at("start").get<std::uint32_t>() - kSessionGap
                         : begins(i + 1);
        }
        const int number = tracks[i].at("number").get<int>();
        const std::string name = (number < 10 ? "0" : "") + std::to_string(number) + ".wav";
        testing_support::WriteSparseTrackFile(dir / name, ends - begins(i),
                                              tracks[i].at("type") == "audio");
    }
}

// What a CUE sheet can carry of the disc.
json Carried(json disc) {
    json kept = {{"firstTrack", disc["firstTrack"]}, {"lastTrack", disc["lastTrack"]},
                 {"leadOut", disc["leadOut"]},       {"mcn", disc["mcn"]},
                 {"tracks", disc["tracks"]},         {"hiddenTrack", disc["hiddenTrack"]}};
    if (disc["cdText"].is_array() && !disc["cdText"].empty()) {
        json block = disc["cdText"][0];
        for (json& track : block["tracks"]) {
            track.erase("isrc");
        }
        kept["album"] = block["album"];
        kept["trackTexts"] = block["tracks"];
    }
    return kept;
}

// The disc of `bus` printed as a sheet, served again with files of the sheet's lengths.
void ExpectRoundTrip(const std::string& bus) {
    const json before = json::parse(Report(bus, "--json"))["drives"][0]["disc"];
    const testing_support::TempDirectory dir;
    dir.Write("disc.cue", Report(bus, "--cuesheet"));
    WriteTrackFiles(dir.Path(), before);
    // The sheet is UTF-8; its texts go back onto the disc in the character code they came in.
    const bool doubleByte = before["cdText"].is_array() && !before["cdText"].empty() &&
                            before["cdText"][0]["characterCode"] == "MS-JIS";
    const auto again = dir.Write(
        "bus.json", std::string(R"({"adapters": [{"devices": [{"target": 3, "type": 5,
            "drive": {"latencyMs": 0, "disc": {"cue": "disc.cue")") +
                        (doubleByte ? R"(, "cdTextCharacterCode": "ms-jis")" : "") + "}}}]}]}");
    const json after = json::parse(Report(again.string(), "--json"))["drives"][0]["disc"];
    EXPECT_EQ(Carried(after), Carried(before));
}

TEST(CueSheetRoundTrip, ASheetServedAgainGivesTheSameDisc) {
    for (const char* sample : {"pregaps.json", "demo-bus.json", "isrc-mcn.json", "enhanced-cd.json",
                               "no-cd-text.json", "99-tracks.json", "raw-cd-text.json",
                               "two-adapters.json", "japanese-sheet.json", "ms-jis.json"}) {
        SCOPED_TRACE(sample);
        ExpectRoundTrip(std::string(TOCINFO_SOURCE_DIR "/samples/") + sample);
    }
}

// The rippers' sheets of the tests, each with track files of its own lengths.
TEST(CueSheetRoundTrip, RippersSheetsServedAgainGiveTheSameDisc) {
    struct File {
        const char* name;
        std::uint64_t sectors;
    };
    struct Case {
        const char* sheet;
        std::vector<File> files;
    };
    const Case cases[] = {
        {"eac_gaps_appended.cue",
         {{"00 - Hidden.wav", 2400},
          {"01 - Harbour.wav", 22437},
          {"02 - Breakwater.wav", 15000},
          {"03 - Slipway.wav", 9000}}},
        {"whipper_gaps.cue",
         {{"The Paper Lanterns - Low Water - 01 - Ebb.flac", 18000},
          {"The Paper Lanterns - Low Water - 02 - Slack.flac", 12000},
          {"The Paper Lanterns - Low Water - 03 - Flood.flac", 6000}}},
        {"file_per_track.cue", {{"01.wav", 1000}, {"02.wav", 2000}, {"03.wav", 501}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        const testing_support::TempDirectory dir;
        for (const File& file : c.files) {
            testing_support::WriteSparseTrackFile(dir.Path() / file.name, file.sectors, true);
        }
        std::filesystem::copy_file(
            std::filesystem::path(TOCINFO_SOURCE_DIR) / "tests/fixtures/cue" / c.sheet,
            dir.Path() / c.sheet);
        ExpectRoundTrip(dir.Write("bus.json", R"({"adapters": [{"devices": [{"target": 3,
            "type": 5, "drive": {"latencyMs": 0, "disc": {"cue": ")" +
                                                  std::string(c.sheet) + R"("}}}]}]})")
                            .string());
    }
    // The rips the package installs and the tests write, with their own track files.
    const testing_support::TempDirectory rips;
    for (const std::filesystem::path& sheet :
         {std::filesystem::path(TOCINFO_SOURCE_DIR "/samples/demo-rip.cue"),
          testing_support::WriteEnhancedCdRip(rips)}) {
        SCOPED_TRACE(sheet.filename().string());
        const testing_support::TempDirectory dir;
        ExpectRoundTrip(dir.Write("bus.json", R"({"adapters": [{"devices": [{"target": 3,
            "type": 5, "drive": {"latencyMs": 0, "disc": {"cue": ")" +
                                                  sheet.string() + R"("}}}]}]})")
                            .string());
    }
}

}  // namespace
