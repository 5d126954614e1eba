// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "aspi/device_location.h"
#include "report/options.h"

namespace {

using report::Options;
using report::ParseOptions;
using report::Selection;

// The exit status in place of the texts, as the tests compare them separately.
struct Parsed {
    // Holds the options when the program is to go on, or the exit status when it is to stop.
    std::variant<Options, int> result;
    std::string out;
    std::string err;
};

// ParseOptions gives either Options or a Finished with a status and two texts. The texts stay
// empty when parsing succeeded, so a test that prints err after a failed assertion shows why the
// arguments were refused.
Parsed Parse(std::vector<std::string_view> arguments) {
    auto result = ParseOptions(arguments);
    if (auto* finished = std::get_if<report::Finished>(&result)) {
        return {finished->status, finished->out, finished->err};
    }
    return {std::get<Options>(result), "", ""};
}

// Each row is checked for selection, JSON, device name and list. The options for gaps and the CUE
// sheet have no column in the table and are checked after it.
TEST(ParseOptions, SelectsTheFirstOneOrEveryDrive) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        Selection selection;
        bool json;
        // Adapter, target and LUN, so "1:5:2" is {1, 5, 2}. A LUN left out is 0: "0:3" gives {0,
        // 3, 0}.
        aspi::DeviceLocation drive;  // for Selection::kOne
        // Compared in every row, so a row that names no device also checks that the option stays
        // empty.
        std::string device = {};     // for Selection::kNamed
        bool list = false;
    };
    // A shortened name works while only one option begins with it: "--dr" can only be --drive and
    // "--dev" only --device. A repeated option replaces its earlier value, so 0:1 followed by 0:2
    // selects target 2.
    const Case cases[] = {
        {"nothing: the first drive as text", {}, Selection::kFirst, false, {}},
        {"a drive with its LUN, as JSON",
         {"--json", "--drive", "1:5:2"},
         Selection::kOne,
         true,
         {1, 5, 2}},
        {"the value after '='", {"--drive=0:3"}, Selection::kOne, false, {0, 3, 0}},
        {"every drive", {"--all"}, Selection::kAll, false, {}},
        {"a unique beginning of a name", {"--js", "--dr", "2:1"}, Selection::kOne, true, {2, 1, 0}},
        {"a drive by its node", {"--device", "/dev/sr0"}, Selection::kNamed, false, {}, "/dev/sr0"},
        {"a drive by its kernel address",
         {"--dev=2:0:3:0"},
         Selection::kNamed,
         false,
         {},
         "2:0:3:0"},
        {"the list of every drive", {"--list", "--json"}, Selection::kAll, true, {}, "", true},
        {"'--' ends the options", {"--all", "--"}, Selection::kAll, false, {}},
        {"the last of a repeated drive",
         {"--drive", "0:1", "--drive=0:2"},
         Selection::kOne,
         false,
         {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.arguments);
        // Has to be an assertion, as std::get below would throw if the result held an exit status.
        // It ends the whole test, so later rows do not run after a failure here.
        ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
        const Options& options = std::get<Options>(parsed.result);
        EXPECT_EQ(options.selection, c.selection);
        EXPECT_EQ(options.json, c.json);
        EXPECT_EQ(options.device, c.device);
        EXPECT_EQ(options.list, c.list);
        if (c.selection == Selection::kOne) {
            EXPECT_EQ(options.drive.adapter, c.drive.adapter);
            EXPECT_EQ(options.drive.target, c.drive.target);
            EXPECT_EQ(options.drive.lun, c.drive.lun);
        }
    }

    // Also shows that --gaps may stand beside --json and --drive, while the table of faults below
    // has it refused beside --list.
    Parsed parsed = Parse({"--json", "--gaps", "--drive", "1:5:2"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    EXPECT_TRUE(std::get<Options>(parsed.result).gaps);

    // The pattern is checked but kept as typed, with %n and %% still in it. Asking for a CUE sheet
    // does not switch on the gap search.
    parsed = Parse({"--cuesheet", "--cuesheet-files", "Disc 1/%n - 100%%.flac"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    EXPECT_TRUE(std::get<Options>(parsed.result).cueSheet);
    EXPECT_FALSE(std::get<Options>(parsed.result).gaps);
    EXPECT_EQ(std::get<Options>(parsed.result).cueFilePattern, "Disc 1/%n - 100%%.flac");
}

// The emulated bus named for the layer, which the program puts where the layer reads it.
TEST(ParseOptions, NamesTheSheetOrTheBusFile) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string cue;
        std::string bus;
    };
    const Case cases[] = {
        {"neither", {"--all"}, "", ""},
        {"a sheet", {"--cue", "rips/a b.cue", "--json"}, "rips/a b.cue", ""},
        {"a bus file after '='", {"--bus=bus.json"}, "", "bus.json"},
        {"the last of a repeated sheet", {"--cue", "a.cue", "--cue", "b.cue"}, "b.cue", ""},
    };
    // Both names are compared in every row, so an option that filled the other one's field too
    // would be caught.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
        EXPECT_EQ(std::get<Options>(parsed.result).bus.cue, c.cue);
        EXPECT_EQ(std::get<Options>(parsed.result).bus.bus, c.bus);
    }
}

// Each fault must give status 2, its message and the hint about --help on standard error, and
// nothing on standard output, where a script expects the report. The message is looked for as a
// part of the text, so one row has the full wording for --drive and the others only its end.
TEST(ParseOptions, UsageFaultsExitTwoAndNameTheFault) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string fault;
    };
    // When two options exclude each other, the message names them in a fixed order and not as
    // typed: "--device" before "--drive" still gives "'--drive' and '--device'". The values 256
    // and 8 are the first ones past the limits of 255 and 7. "--drive=" has a value, an empty one,
    // so its fault differs from that of "--drive" at the end. After "--", even "--json" is a plain
    // argument. An escape byte in a bad value is shown as the four characters \x1b.
    const std::vector<Case> cases = {
        {{"--drive"}, "missing value after '--drive'"},
        {{"--drive", "1"},
         "'--drive' takes ADAPTER:TARGET[:LUN] (adapter and target 0 to 255, LUN 0 to 7), not "
         "'1'"},
        {{"--drive", "1:2:8"}, "not '1:2:8'"},
        {{"--drive", "256:0"}, "not '256:0'"},
        {{"--drive", "1:-1"}, "not '1:-1'"},
        {{"--drive", "1:2:3:4"}, "not '1:2:3:4'"},
        {{"--drive", ":2"}, "not ':2'"},
        {{"--drive", "1:2x"}, "not '1:2x'"},
        {{"--drive", "1x:2"}, "not '1x:2'"},
        {{"--drive="}, "not ''"},
        {{"--drive", "0:1", "--all"}, "'--drive' and '--all' exclude each other"},
        {{"--cue", "rip.cue", "--bus", "bus.json"}, "'--cue' and '--bus' exclude each other"},
        {{"--cue="}, "'--cue' takes a file name, not ''"},
        {{"--device", "/dev/sr0", "--drive", "0:1"}, "'--drive' and '--device' exclude each other"},
        {{"--all", "--list"}, "'--all' and '--list' exclude each other"},
        {{"--list", "--gaps"}, "'--list' and '--gaps' exclude each other"},
        {{"--list", "--device", "/dev/sr0"}, "'--device' and '--list' exclude each other"},
        {{"--device="}, "'--device' takes a device node, a link to one, or a kernel address"},
        {{"--d", "0:1"}, "ambiguous option '--d': it could be '--device' or '--drive'"},
        {{"--xml"}, "unknown option '--xml'"},
        {{"--json=yes"}, "'--json' takes no value"},
        {{"-j"}, "unknown option '-j'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--", "--json"}, "unexpected argument '--json'"},
        {{"--drive", "1:\x1b[2J"}, "not '1:\\x1b[2J'"},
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
        // The rows have no names, so the expected fault tells which one failed.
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
    // rfind with position 0 can match only at the very beginning, so the usage line must come
    // first.
    EXPECT_EQ(parsed.out.rfind("Usage: tocinfo-report [options]\n", 0), 0U);
    // The list is kept by hand: a new option is not checked for in the help until it is added
    // here.
    for (const char* option :
         {"--drive A:T[:L]", "--device PATH", "--all", "--list", "--json", "--gaps", "--cuesheet",
          "--cuesheet-files PATTERN", "--cue SHEET", "--bus FILE", "-h, --help", "--version"}) {
        EXPECT_NE(parsed.out.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(parsed.err.empty());

    parsed = Parse({"--version"});
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
    EXPECT_EQ(std::get<int>(parsed.result), 0);
    // The whole output is compared, so nothing but the name, the version and a newline may be
    // printed. TOCINFO_VERSION must be a string literal to join the ones beside it.
    EXPECT_EQ(parsed.out, "tocinfo-report " TOCINFO_VERSION "\n");
}

}  // namespace
