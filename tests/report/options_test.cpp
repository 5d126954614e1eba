// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "report/options.h"

namespace {

using report::Options;
using report::ParseOptions;
using report::Selection;

// The exit status in place of the texts, as the tests compare them separately.
struct Parsed {
    std::variant<Options, int> result;
    std::string out;
    std::string err;
};

Parsed Parse(std::vector<std::string_view> arguments) {
    auto result = ParseOptions(arguments);
    if (auto* finished = std::get_if<report::Finished>(&result)) {
        return {finished->status, finished->out, finished->err};
    }
    return {std::get<Options>(result), "", ""};
}

TEST(ParseOptions, SelectsTheFirstOneOrEveryDrive) {
    Parsed parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result));
    EXPECT_EQ(std::get<Options>(parsed.result).selection, Selection::kFirst);
    EXPECT_FALSE(std::get<Options>(parsed.result).json);
    EXPECT_FALSE(std::get<Options>(parsed.result).gaps);

    parsed = Parse({"--json", "--gaps", "--drive", "1:5:2"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result));
    const Options& one = std::get<Options>(parsed.result);
    EXPECT_EQ(one.selection, Selection::kOne);
    EXPECT_TRUE(one.json);
    EXPECT_TRUE(one.gaps);
    EXPECT_EQ(one.drive.adapter, 1);
    EXPECT_EQ(one.drive.target, 5);
    EXPECT_EQ(one.drive.lun, 2);

    parsed = Parse({"--drive=0:3"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result));
    EXPECT_EQ(std::get<Options>(parsed.result).drive.lun, 0);

    parsed = Parse({"--cuesheet", "--cuesheet-files", "Disc 1/%n - 100%%.flac"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result));
    EXPECT_TRUE(std::get<Options>(parsed.result).cueSheet);
    EXPECT_EQ(std::get<Options>(parsed.result).cueFilePattern, "Disc 1/%n - 100%%.flac");

    parsed = Parse({"--all"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result));
    EXPECT_EQ(std::get<Options>(parsed.result).selection, Selection::kAll);
}

TEST(ParseOptions, UsageFaultsExitTwoAndNameTheFault) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {{"--drive"}, "missing value after '--drive'"},
        {{"--drive", "1"}, "invalid value '1' for option '--drive'"},
        {{"--drive", "1:2:8"}, "invalid value '1:2:8'"},
        {{"--drive", "256:0"}, "invalid value '256:0'"},
        {{"--drive", "1:-1"}, "invalid value '1:-1'"},
        {{"--drive", "1:2:3:4"}, "invalid value '1:2:3:4'"},
        {{"--drive", ":2"}, "invalid value ':2'"},
        {{"--drive", "0:1", "--all"}, "'--drive' and '--all' exclude each other"},
        {{"--xml"}, "unknown option '--xml'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--drive", "1:\x1b[2J"}, "invalid value '1:\\x1b[2J'"},
        {{"--cuesheet", "--json"}, "'--cuesheet' and '--json' exclude each other"},
        {{"--cuesheet", "--all"}, "'--cuesheet' and '--all' exclude each other"},
        {{"--cuesheet-files", "%n.flac"}, "'--cuesheet-files' needs '--cuesheet'"},
        {{"--cuesheet", "--cuesheet-files", "track.wav"}, "it has no %n for the track number"},
        {{"--cuesheet", "--cuesheet-files=%d.wav"}, "% is followed by neither n nor %"},
        {{"--cuesheet", "--cuesheet-files", "a\"%n.wav"},
         "it holds a quote or a control character"},
        {{"--cuesheet", "--cuesheet-files"}, "missing value after '--cuesheet-files'"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<int>(parsed.result)) << c.fault;
        EXPECT_EQ(std::get<int>(parsed.result), 2) << c.fault;
        EXPECT_NE(parsed.err.find(c.fault), std::string::npos) << parsed.err;
        EXPECT_NE(parsed.err.find("Try 'tocinfo-report --help'"), std::string::npos);
        EXPECT_TRUE(parsed.out.empty());
    }
}

TEST(ParseOptions, HelpAndVersionGoToStandardOutputAndExitZero) {
    Parsed parsed = Parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
    EXPECT_EQ(std::get<int>(parsed.result), 0);
    EXPECT_EQ(parsed.out.rfind("Usage: tocinfo-report [options]\n", 0), 0U);
    EXPECT_NE(parsed.out.find("--drive A:T[:L]"), std::string::npos);
    EXPECT_TRUE(parsed.err.empty());

    parsed = Parse({"--version"});
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
    EXPECT_EQ(std::get<int>(parsed.result), 0);
    EXPECT_EQ(parsed.out, "tocinfo-report " TOCINFO_VERSION "\n");
}

}  // namespace
