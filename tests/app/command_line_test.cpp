// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' command lines: help and version on standard output with status 0, a wrong
// option or value named on standard error with status 2, and nothing started in either case.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace {

// Runs the built programs through a shell and checks exit status, standard output and standard
// error against a table. The main test turns each row into one command: RunCommand hands back the
// status and the standard output, while standard error goes to a file that is read after the run.
// Both texts must match exactly, except that a help text is compared by its first line. A second
// test searches the runner's full help for its options and exit statuses. The arguments are pasted
// into the command unquoted, so a row can use quotes, command substitution and redirection.
struct Case {
    const char* name;
    const char* program;
    std::string arguments;  // shell words
    int exitCode;
    std::string output;  // standard output exactly, or its first line for a help text
    std::string errors;  // standard error exactly
};

// The second line of every usage fault. The final newline belongs to it, because standard error is
// compared whole.
std::string TryHelp(const std::string& program) {
    return "Try '" + program + " --help' for more information.\n";
}

// Both lines of a usage fault. Fault("tocinfo", "unexpected argument 'extra'") gives "tocinfo:
// unexpected argument 'extra'" and then the TryHelp line. The rows with status 1 spell out their
// text instead, since those failures carry no hint to the help.
std::string Fault(const std::string& program, const std::string& fault) {
    return program + ": " + fault + "\n" + TryHelp(program);
}

// Keeps the newline, so the expected first line must end in one too. For a text without a newline,
// npos + 1 wraps to 0 and the result is empty, which matches no expected usage line.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n') + 1);
}

// Opens the file anew at each call, so it sees what the latest command left there. An empty file,
// or one that cannot be opened, gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Status 2 stands for a wrong command line, with nothing on standard output; status 1 for output
// that cannot be written or a missing display. An option may be shortened while one candidate
// remains: "--pre" can only be --presses, but "--p" also fits --poll-limit-ms and is refused with
// both names.
TEST(CommandLine, FollowsTheConventions) {
    const std::string headless = "tocinfo-headless";
    const std::string window = "tocinfo";
    // Adjacent literals are joined at compile time, so TOCINFO_VERSION must be a string literal.
    // The leading space parts it from the program name put in front.
    const std::string version = " " TOCINFO_VERSION "\n";
    const Case cases[] = {
        {"runner help", "tocinfo-headless", "--help", 0, "Usage: tocinfo-headless [options]\n", ""},
        {"runner short help", "tocinfo-headless", "-h", 0, "Usage: tocinfo-headless [options]\n",
         ""},
        {"runner version", "tocinfo-headless", "--version", 0, headless + version, ""},
        {"help wins over a bad value", "tocinfo-headless", "--presses x --help", 0,
         "Usage: tocinfo-headless [options]\n", ""},
        {"unknown option", "tocinfo-headless", "--bogus", 2, "",
         Fault(headless, "unknown option '--bogus'")},
        {"unknown short option", "tocinfo-headless", "-x", 2, "",
         Fault(headless, "unknown option '-x'")},
        {"missing value", "tocinfo-headless", "--presses", 2, "",
         Fault(headless, "missing value after '--presses'")},
        {"value on a flag", "tocinfo-headless", "--trace=1", 2, "",
         Fault(headless, "'--trace' takes no value")},
        {"a unique beginning names the option", "tocinfo-headless", "--pre x", 2, "",
         Fault(headless, "'--presses' takes a number from 0 to 1000000, not 'x'")},
        {"an abbreviated version", "tocinfo-headless", "--vers", 0, headless + version, ""},
        {"an ambiguous beginning names the candidates", "tocinfo-headless", "--p 2", 2, "",
         Fault(headless, "ambiguous option '--p': it could be '--poll-limit-ms' or '--presses'")},
        {"'--' ends the options", "tocinfo-headless", "-- --help", 2, "",
         Fault(headless, "unexpected argument '--help'")},
        {"no name after the dashes", "tocinfo-headless", "--=1", 2, "",
         Fault(headless, "unknown option '--=1'")},
        {"not a number", "tocinfo-headless", "--presses two", 2, "",
         Fault(headless, "'--presses' takes a number from 0 to 1000000, not 'two'")},
        {"negative", "tocinfo-headless", "--presses=-1", 2, "",
         Fault(headless, "'--presses' takes a number from 0 to 1000000, not '-1'")},
        {"too many presses", "tocinfo-headless", "--presses 1000001", 2, "",
         Fault(headless, "'--presses' takes a number from 0 to 1000000, not '1000001'")},
        {"number with a tail", "tocinfo-headless", "--presses '3 '", 2, "",
         Fault(headless, "'--presses' takes a number from 0 to 1000000, not '3 '")},
        {"wait beyond a day", "tocinfo-headless", "--event-wait-ms 86400001", 2, "",
         Fault(headless, "'--event-wait-ms' takes a number from 0 to 86400000, not '86400001'")},
        {"wait that would overflow the clock", "tocinfo-headless",
         "--poll-limit-ms 9223372036854775807", 2, "",
         Fault(headless,
               "'--poll-limit-ms' takes a number from 0 to 86400000, not '9223372036854775807'")},
        {"control bytes are not echoed", "tocinfo-headless", "--presses \"$(printf '\\033[2J')\"",
         2, "", Fault(headless, "'--presses' takes a number from 0 to 1000000, not '\\x1b[2J'")},
        {"direction controls are not echoed raw", "tocinfo-headless",
         "--presses \"$(printf '\\342\\200\\256' )1\"", 2, "",
         Fault(headless, "'--presses' takes a number from 0 to 1000000, not '\\u202E1'")},
        {"positional argument", "tocinfo-headless", "bus.json", 2, "",
         Fault(headless, "unexpected argument 'bus.json'")},
        {"a sheet and a bus file exclude each other", "tocinfo-headless",
         "--cue rip.cue --bus bus.json", 2, "",
         Fault(headless, "'--cue' and '--bus' exclude each other")},
        {"a sheet without a name", "tocinfo-headless", "--cue=", 2, "",
         Fault(headless, "'--cue' takes a file name, not ''")},
        // The window program needs no display for these: it reads its command line first.
        {"window help", "tocinfo", "--help", 0, "Usage: tocinfo [options]\n", ""},
        {"window version", "tocinfo", "--version", 0, window + version, ""},
        {"the window takes no runner option", "tocinfo", "--presses 2", 2, "",
         Fault(window, "unknown option '--presses'")},
        {"the window takes no argument", "tocinfo", "extra", 2, "",
         Fault(window, "unexpected argument 'extra'")},
        {"the window's abbreviated version", "tocinfo", "--vers", 0, window + version, ""},
        {"the window's sheet and bus file exclude each other", "tocinfo",
         "--bus bus.json --cue rip.cue", 2, "",
         Fault(window, "'--cue' and '--bus' exclude each other")},
        // Qt's own options are the toolkit's, taken before the program reads the rest.
        {"the window takes Qt's options", "tocinfo",
         "-platform offscreen -style Fusion -reverse --version", 0, window + version, ""},
        {"Qt's options with two dashes", "tocinfo", "--platform offscreen --version", 0,
         window + version, ""},
        {"Qt's options leave the program's faults", "tocinfo", "-style Fusion --presses 2", 2, "",
         Fault(window, "unknown option '--presses'")},
        // The report writes through the C library: a text it could not write is a fault.
        {"report help", "tocinfo-report", "--help", 0, "Usage: tocinfo-report [options]\n", ""},
        {"report fault", "tocinfo-report", "--drive 1:2x", 2, "",
         Fault("tocinfo-report",
               "'--drive' takes ADAPTER:TARGET[:LUN] (adapter and target 0 to 255, LUN 0 to 7), "
               "not '1:2x'")},
        {"a bus file without a name", "tocinfo-report", "--bus ''", 2, "",
         Fault("tocinfo-report", "'--bus' takes a file name, not ''")},
        {"report help that cannot be written", "tocinfo-report", "--help >/dev/full", 1, "",
         "tocinfo-report: cannot write to standard output: No space left on device\n"},
        {"runner help that cannot be written", "tocinfo-headless", "--help >/dev/full", 1, "",
         "tocinfo-headless: cannot write to standard output: No space left on device\n"},
        {"no display to open the window on", "tocinfo", "", 1, "",
         "tocinfo: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
         "set); tocinfo-headless prints the boxes without one\n"},
    };
    const testing_support::TempDirectory dir;
    // One file serves all rows: the shell's 2> empties it before each program starts, so no text
    // of an earlier row is left.
    const std::string errorsFile = (dir.Path() / "command_line_errors").string();
    // A runtime directory of its own: an offscreen toolkit asked for by -platform would note on
    // standard error that it lacks one. mkdtemp made it owner-only.
    const std::filesystem::path runtime = dir.Path() / "runtime";
    std::filesystem::create_directories(runtime);
    // create_directories leaves a mode shaped by the umask; this replaces it with owner access
    // alone, 0700.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The display variables are removed so that the row without a display gives the same
        // result on a desktop, and QT_QPA_PLATFORM so that the platform comes from the row alone.
        // The row's own redirection, such as >/dev/full, touches standard output only; standard
        // error still goes to the file.
        const auto result = testing_support::RunCommand(
            "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" +
            runtime.string() + " " TOCINFO_BIN_DIR "/" + std::string(c.program) + " " +
            c.arguments + " 2>" + errorsFile);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // With a start position of 0, rfind can match only at the beginning, so this tests for a
        // prefix.
        const bool isHelp = c.output.rfind("Usage: ", 0) == 0;
        EXPECT_EQ(isHelp ? FirstLine(result.output) : result.output, c.output);
        // Checked for the successful rows too: a warning from a toolkit or library next to a
        // correct help text fails the row.
        EXPECT_EQ(ReadFile(errorsFile), c.errors);
    }
}

// Searches for substrings only, so the order and layout of the help may change while these
// spellings stay. The status entries include their number and spacing, which ties each number to
// its meaning.
TEST(CommandLine, HelpNamesEveryRunnerOptionAndExitStatus) {
    const auto result = testing_support::RunCommand(TOCINFO_BIN_DIR "/tocinfo-headless --help");
    // Ends the test here, since without a help text every search below would fail and hide the
    // cause.
    ASSERT_EQ(result.exitCode, 0);
    for (const char* option :
         {"--presses N", "--screenshot FILE", "--trace", "--event-wait-ms N", "--poll-limit-ms N",
          "--on-display", "--cue SHEET", "--bus FILE", "-h, --help", "--version",
          "  3  no ASPI layer", "  4  no CD-ROM drive", "  5  one or more reads failed"}) {
        EXPECT_NE(result.output.find(option), std::string::npos) << option;
    }
}

}  // namespace
