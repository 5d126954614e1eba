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

}  // namespace
