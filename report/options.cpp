// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/options.h"

#include <charconv>
#include <vector>

#include "app/exit_status.h"
#include "report/cue_sheet_writer.h"
#include "text/escape.h"

namespace report {
namespace {

constexpr const char* kProgram = "tocinfo-report";
constexpr int kMaxAddress = 255;
constexpr int kMaxLun = 7;

constexpr const char* kHelp =
    "Usage: tocinfo-report [options]\n"
    "Reports a CD-ROM drive and the disc in it: identity, profiles and abilities, tracks,\n"
    "sessions, MCN and ISRCs, disc IDs and CD-TEXT. ASPISHIM_BUS=<bus file> reads an emulated\n"
    "bus.\n"
    "\n"
    "Options:\n"
    "  --drive A:T[:L]  Report the drive at adapter A, target T and LUN L (default 0).\n"
    "  --all            Report every CD-ROM drive on the bus.\n"
    "  --json           Write JSON for scripts instead of text.\n"
    "  --gaps           Search the Q sub-channel for pregaps, index points and a hidden\n"
    "                   first track (a few READ CDs a track).\n"
    "  --cuesheet       Write the disc as a CUE sheet instead (with --gaps, its INDEX points).\n"
    "  --cuesheet-files PATTERN\n"
    "                   The sheet's file of each track, %n its number (default %n.wav).\n"
    "  -h, --help       Show this help and exit.\n"
    "  --version        Show the program's name and version and exit.\n"
    "\n"
    "Without --drive or --all the first CD-ROM drive is reported, as the window finds it.\n"
    "Exit status: 0 all read, 1 the report could not be written, 2 usage, 3 no layer,\n"
    "4 no CD-ROM drive, 5 a failed read.\n";

Finished Fault(const std::string& fault) {
    return Finished{app::kExitUsage, "",
                    std::string(kProgram) + ": " + fault + "\nTry '" + kProgram +
                        " --help' for more information.\n"};
}

std::optional<int> Number(std::string_view text, int maximum) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::string Quoted(std::string_view argument) {
    return '\'' + text::EscapedForOutput(argument) + '\'';
}

}  // namespace

std::optional<aspi::DeviceLocation> ParseDrive(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) {
        return std::nullopt;
    }
    const auto adapter = Number(parts[0], kMaxAddress);
    const auto target = Number(parts[1], kMaxAddress);
    const auto lun = parts.size() == 3 ? Number(parts[2], kMaxLun) : std::optional(0);
    if (!adapter || !target || !lun) {
        return std::nullopt;
    }
    return aspi::DeviceLocation{static_cast<std::int16_t>(*adapter),
                                static_cast<std::int16_t>(*target),
                                static_cast<std::int16_t>(*lun)};
}

std::variant<Options, Finished> ParseOptions(std::span<const std::string_view> arguments) {
    Options options;
    options.cueFilePattern = kDefaultCueFilePattern;
    bool filesGiven = false;
    bool drive = false;
    bool all = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            return Finished{app::kExitRead, kHelp, ""};
        }
        if (argument == "--version") {
            return Finished{app::kExitRead, std::string(kProgram) + " " TOCINFO_VERSION "\n", ""};
        }
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--gaps") {
            options.gaps = true;
        } else if (argument == "--cuesheet") {
            options.cueSheet = true;
        } else if (argument == "--cuesheet-files" || argument.starts_with("--cuesheet-files=")) {
            std::string_view value;
            if (argument == "--cuesheet-files") {
                if (i + 1 == arguments.size()) {
                    return Fault("missing value after '--cuesheet-files'");
                }
                value = arguments[++i];
            } else {
                value = argument.substr(std::string_view("--cuesheet-files=").size());
            }
            if (const auto problem = CheckCueFilePattern(value)) {
                return Fault("invalid value " + Quoted(value) +
                             " for option '--cuesheet-files': " + *problem);
            }
            options.cueFilePattern = value;
            filesGiven = true;
        } else if (argument == "--all") {
            all = true;
        } else if (argument == "--drive" || argument.starts_with("--drive=")) {
            std::string_view value;
            if (argument == "--drive") {
                if (i + 1 == arguments.size()) {
                    return Fault("missing value after '--drive'");
                }
                value = arguments[++i];
            } else {
                value = argument.substr(std::string_view("--drive=").size());
            }
            const auto location = ParseDrive(value);
            if (!location) {
                return Fault("invalid value " + Quoted(value) +
                             " for option '--drive': it takes ADAPTER:TARGET[:LUN], "
                             "adapter and target 0 to 255, LUN 0 to 7");
            }
            drive = true;
            options.drive = *location;
        } else if (argument.starts_with("-")) {
            return Fault("unknown option " + Quoted(argument));
        } else {
            return Fault("unexpected argument " + Quoted(argument));
        }
    }
    if (drive && all) {
        return Fault("'--drive' and '--all' exclude each other");
    }
    if (options.cueSheet && (options.json || all)) {
        return Fault(std::string("'--cuesheet' and '") + (options.json ? "--json" : "--all") +
                     "' exclude each other");
    }
    if (filesGiven && !options.cueSheet) {
        return Fault("'--cuesheet-files' needs '--cuesheet'");
    }
    options.selection = all ? Selection::kAll : drive ? Selection::kOne : Selection::kFirst;
    return options;
}

}  // namespace report
