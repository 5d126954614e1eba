// SPDX-License-Identifier: GPL-3.0-or-later
// The whole report program on emulated buses: what its JSON says of a drive, and its exit status.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/run_command.h"

namespace {

using nlohmann::json;

struct Case {
    const char* name;
    std::string busFile;
    json drive;  // the members of the first drive that must be so
    std::vector<json> errors;
    int exitStatus = 0;
};

const std::string kSamples = TOCINFO_SOURCE_DIR "/samples/";

TEST(ReportOnBusFiles, GivesTheDecodedValuesOfEachReply) {
    const std::vector<Case> cases = {
        // RMB alone says removable; the names lose their space and NUL padding.
        {"a fixed drive with a device-type modifier",
         TOCINFO_SOURCE_DIR "/tests/fixtures/inquiry-modifier-bus.json",
         {{"vendor", "ACME"}, {"product", "CD-ROM"}, {"revision", "1.0"}, {"removable", false}},
         {}},
        {"the demo's removable drive", kSamples + "demo-bus.json", {{"removable", true}}, {}},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = testing_support::RunCommand(
            "ASPISHIM_BUS='" + c.busFile + "' '" TOCINFO_BIN_DIR "/tocinfo-report' --json");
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
