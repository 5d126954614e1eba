// SPDX-License-Identifier: GPL-3.0-or-later
// The whole report program on emulated buses: what its JSON says of a drive, and its exit status.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/rip_files.h"
#include "tests/support/run_command.h"

namespace {

using nlohmann::json;

struct Case {
    const char* name;
    std::string busFile;
    json drive;  // the members of the first drive that must be so
    std::vector<json> errors;
    int exitStatus = 0;
    const char* options = "--json";
};

const std::string kSamples = TOCINFO_SOURCE_DIR "/samples/";

TEST(ReportOnBusFiles, GivesTheDecodedValuesOfEachReply) {
    const std::vector<Case> cases = {
        // RMB alone says removable; the names lose their space and NUL padding.
        {"a fixed drive with a device-type modifier",
         TOCINFO_SOURCE_DIR "/tests/fixtures/inquiry-modifier-bus.json",
         {{"vendor", "ACME"}, {"product", "CD-ROM"}, {"revision", "1.0"}, {"removable", false}},
         {}},
        // Every character of each name, the last one too.
        {"the demo's removable drive",
         kSamples + "demo-bus.json",
         {{"vendor", "LUMENTEK"},
          {"product", "CDR-5200 QUAD"},
          {"revision", "2.10"},
          {"removable", true}},
         {}},
        // The layer says how much arrived: neither reply is read past it.
        {"replies cut short",
         kSamples + "fault-short-replies.json",
         {{"vendor", nullptr}, {"removable", nullptr}, {"disc", nullptr}},
         {{{"command", "INQUIRY"},
           {"text", "invalid reply (cut short: 20 of 36 bytes)"},
           {"refused", false}},
          {{"command", "READ TOC"},
           {"text", "invalid reply (cut short: 12 of 92 bytes)"},
           {"refused", false}}},
         5},
        // Any drive's failed read counts, not only the last one's.
        {"every drive, the first with an empty tray",
         TOCINFO_SOURCE_DIR "/tests/fixtures/first-drive-fails-bus.json",
         {{"target", 0}, {"disc", nullptr}},
         {},
         5,
         "--all --json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = testing_support::RunCommand(
            "ASPISHIM_BUS='" + c.busFile + "' '" TOCINFO_BIN_DIR "/tocinfo-report' " + c.options);
        EXPECT_EQ(result.exitCode, c.exitStatus);
        const json report = json::parse(result.output, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << result.output;
        const json& drive = report.at("drives").at(0);
        for (const auto& [key, value] : c.drive.items()) {
            EXPECT_EQ(drive.at(key), value) << key;
        }
        if (!c.errors.empty()) {
            EXPECT_EQ(drive.at("errors"), json(c.errors));
        }
    }
}

// A failed INQUIRY leaves removable unknown, never "no".
TEST(ReportOnBusFiles, RemovableIsNullWhenInquiryFailed) {
    const auto result = testing_support::RunCommand("ASPISHIM_BUS='" + kSamples +
                                                    "fault-failing-commands.json' '" TOCINFO_BIN_DIR
                                                    "/tocinfo-report' --json");
    const json report = json::parse(result.output, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << result.output;
    EXPECT_EQ(report.at("drives").at(0).at("removable"), nullptr);
    const auto text = testing_support::RunCommand("ASPISHIM_BUS='" + kSamples +
                                                  "fault-failing-commands.json' '" TOCINFO_BIN_DIR
                                                  "/tocinfo-report'");
    EXPECT_NE(text.output.find("\n  Removable: unknown\n"), std::string::npos) << text.output;
}

const std::string kReport = "'" TOCINFO_BIN_DIR "/tocinfo-report'";

// A rip's sheet on the command line is the disc a bus file's "cue" disc gives: every field of
// the report the same, however the sheet or the bus file is named.
TEST(ReportOnBusFiles, ACueSheetIsTheDiscOfItsBusFile) {
    const testing_support::TempDirectory dir;
    const std::string sheet = testing_support::WriteEnhancedCdRip(dir).string();
    const std::string busFile = dir.Write("bus.json",
                                          R"({"adapters": [{"devices": [{"target": 0, "type": 5,
                      "drive": {"disc": {"cue": "rip.cue"}}}]}]})")
                                    .string();
    const std::string inDir = "cd '" + dir.Path().string() + "' && ";
    const auto byBusFile =
        testing_support::RunCommand("ASPISHIM_BUS='" + busFile + "' " + kReport + " --json");
    ASSERT_EQ(byBusFile.exitCode, 0) << byBusFile.output;
    const json report = json::parse(byBusFile.output, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << byBusFile.output;
    const json& disc = report.at("drives").at(0).at("disc");
    EXPECT_EQ(disc.at("musicbrainzId"), "ybYRHGr1rfATUisnRFX8rjrtKec-");
    EXPECT_EQ(disc.at("sessions"), 2);
    EXPECT_EQ(disc.at("tracks").at(7).at("start"), 164900 + 11400);
    EXPECT_EQ(disc.at("mcn"), "0724384260026");

    const std::vector<std::pair<const char*, std::string>> commands = {
        {"--cue", kReport + " --json --cue '" + sheet + "'"},
        {"--cue with a name relative to the current directory",
         inDir + kReport + " --json --cue=rip.cue"},
        {"--cue before a set ASPISHIM_BUS", "ASPISHIM_BUS='" TOCINFO_SOURCE_DIR
                                            "/samples/demo-bus.json' " +
                                                kReport + " --json --cue '" + sheet + "'"},
        {"--bus", inDir + kReport + " --json --bus bus.json"},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        const auto result = testing_support::RunCommand(command);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, byBusFile.output);
    }
}

// The demo rip that the package installs and the pages show: FLAC files named WAVE, as rippers
// name them, and the codes of its sheet.
TEST(ReportOnBusFiles, TheDemoRipReadsFromItsSheet) {
    const auto result =
        testing_support::RunCommand(kReport + " --json --cue '" + kSamples + "demo-rip.cue'");
    EXPECT_EQ(result.exitCode, 0);
    const json report = json::parse(result.output, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << result.output;
    const json& disc = report.at("drives").at(0).at("disc");
    std::vector<int> starts;
    std::vector<std::string> isrcs;
    for (const json& track : disc.at("tracks")) {
        starts.push_back(track.at("start"));
        isrcs.push_back(track.at("isrc"));
    }
    EXPECT_EQ(starts, (std::vector<int>{150, 8587, 15500}));
    EXPECT_EQ(isrcs, (std::vector<std::string>{"ZZA992400001", "ZZA992400002", "ZZA992400003"}));
    EXPECT_EQ(disc.at("leadOut"), 26062);
    EXPECT_EQ(disc.at("mcn"), "5012345678900");
    EXPECT_EQ(disc.at("tracks").at(1).at("copyPermitted"), true);
}

// Given on the command line, a sheet that cannot be served is the user's fault to hear of: one
// line naming it, and no layer, rather than an empty tray.
TEST(ReportOnBusFiles, ACueSheetThatCannotBeServedEndsTheReport) {
    const testing_support::TempDirectory dir;
    const std::string sheet = dir.Write("bad.cue", "TRACK 01 AUDIO\n").string();
    const auto result =
        testing_support::RunCommand(kReport + " --cue '" + sheet + "' 2>&1 >/dev/null");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(
        result.output.rfind("ASPIshim: CUE sheet " + sheet + ": line 1: libcue cannot read it", 0),
        0U)
        << result.output;
    EXPECT_NE(result.output.find("\ntocinfo-report: no ASPI layer"), std::string::npos)
        << result.output;
}

// A line a drive, from INQUIRY and TEST UNIT READY alone; the emulated bus's drives have no
// nodes, and a --device name finds none of them.
TEST(ReportOnBusFiles, ListsEachDriveAndRefusesANodeOnTheEmulatedBus) {
    struct Case {
        const char* name;
        std::string busFile;
        std::string options;
        std::string output;
        int exitStatus;
    };
    const std::string problem =
        "the drives of the emulated bus have no device nodes and no kernel addresses; name one "
        "with --drive ADAPTER:TARGET (--list shows them)";
    const std::string noNodes = "tocinfo-report: " + problem + "\n";
    const Case cases[] = {
        {"a disc in", kSamples + "demo-bus.json", "--list",
         "Drive 0:3:0  emulated  LUMENTEK / CDR-5200 QUAD / 2.10  disc in\n", 0},
        {"an empty tray is no failure", kSamples + "empty-tray.json", "--list",
         "Drive 0:3:0  emulated  LUMENTEK / CDR-5200 QUAD / 2.10  no disc\n", 0},
        {"a failed INQUIRY", kSamples + "fault-failing-commands.json", "--list",
         "Drive 0:3:0  emulated  unknown / unknown / unknown  disc in  (INQUIRY: CmdStatus=4 "
         "HaStat=0 TargetStat=2 Sense Key=3 Sense Code=11 Qualifier=5 (Medium Error: L-EC "
         "uncorrectable error))\n",
         5},
        {"a node", kSamples + "demo-bus.json", "--device /dev/sr0", noNodes, 4},
        {"a kernel address", kSamples + "demo-bus.json", "--device 0:0:3:0", noNodes, 4},
        // Without a drive to match, the name is still looked at and said to be none.
        {"a missing node and no drives", kSamples + "fault-no-adapters.json",
         "--device /nonexistent/sr0",
         "tocinfo-report: no CD-ROM device found at /nonexistent/sr0: No such file or "
         "directory\n",
         4},
        {"a node as JSON", kSamples + "demo-bus.json", "--device /dev/sr0 --json",
         "{\n  \"drives\": [],\n  \"errors\": [\n    {\n      \"text\": \"" + problem +
             "\"\n    }\n  ]\n}\n" + noNodes,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            testing_support::RunCommand("ASPISHIM_BUS='" + c.busFile + "' '" +
                                        TOCINFO_BIN_DIR "/tocinfo-report' " + c.options + " 2>&1");
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.exitCode, c.exitStatus);
    }
}

}  // namespace
