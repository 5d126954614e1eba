// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/options.h"

#include <vector>

#include "platform/command_line.h"
#include "report/cue_sheet_writer.h"

namespace report {
namespace {

// Turns the command line into the Options a run works from, or into a Finished that ends the run
// at once. A table pairs each option with a function that checks its value and stores it in a
// Given, which records only what was said. Once the whole line is parsed, the combinations are
// weighed, since a conflict can only be judged when every option is known. What passes is then
// copied into Options with the defaults filled in; the final choice of drives relies on those
// checks having run first.
constexpr int kMaxAddress = 255;
// The message in StoreDrive spells out both limits as text, so it has to change along with them.
constexpr int kMaxLun = 7;

// The exit statuses are plain text here and do not follow the constants; a new or changed status
// has to be entered by hand. The name is also used for the usage faults below.
constexpr platform::ProgramHelp kHelp{
    "tocinfo-report",
    "Reports a CD-ROM drive and the disc in it: identity, profiles and capabilities, tracks,\n"
    "sessions, MCN and ISRCs, disc IDs and CD-TEXT. --cue SHEET reads a rip's CUE sheet as one\n"
    "emulated drive, --bus FILE (or ASPISHIM_BUS=FILE) an emulated bus;\n"
    "the demo bus is " TOCINFO_DEMO_BUS ".",
    "Without --drive, --device or --all the first CD-ROM drive is reported, as the window finds\n"
    "it. With --json a document is written even when nothing can be reported, the reason in its\n"
    "top-level errors.\n"
    "Exit status: 0 all read, 1 the report could not be written, 2 usage, 3 no layer,\n"
    "4 no CD-ROM drive (or none at --drive or --device), 5 a failed read."};

// The command line as given, before the options that exclude each other are weighed.
struct Given {
    std::optional<aspi::DeviceLocation> drive;
    std::optional<std::string> device;
    bool all = false;
    bool list = false;
    bool json = false;
    bool gaps = false;
    bool cueSheet = false;
    // Optional, so that a pattern given without --cuesheet is noticed even when it equals the
    // default one.
    std::optional<std::string> cueFilePattern;
    std::string cue;
    std::string bus;
};

// Like the other store functions, returns nothing when the value was stored, else words for the
// value that was expected. For example, "0:300" exceeds the target limit, so the words come back
// and drive stays empty.
std::optional<std::string> StoreDrive(Given& given, std::string_view value) {
    given.drive = ParseDrive(value);
    if (!given.drive) {
        return "ADAPTER:TARGET[:LUN] (adapter and target 0 to 255, LUN 0 to 7)";
    }
    return std::nullopt;
}

// The pattern is checked before it is stored, so a refused one never reaches the options.
std::optional<std::string> StoreCueFilePattern(Given& given, std::string_view value) {
    if (const std::optional<std::string> problem = CheckCueFilePattern(value)) {
        return "a file name pattern with %n for the track number (" + *problem + ")";
    }
    given.cueFilePattern = std::string(value);
    return std::nullopt;
}

// Appended piece by piece: GCC 12 at -O3 takes a prefixed text for an overlapping copy.
std::string ExcludeEachOther(std::string_view one, std::string_view other) {
    // One quote character, by the count and character constructor. For --all and --list the result
    // reads: '--all' and '--list' exclude each other.
    std::string fault(1, '\'');
    fault += one;
    fault += "' and '";
    fault += other;
    fault += "' exclude each other";
    return fault;
}

// Only an empty value is refused here. Whether the name belongs to a drive is settled later, when
// the drives have been listed.
std::optional<std::string> StoreDevice(Given& given, std::string_view value) {
    if (value.empty()) {
        return "a device node, a link to one, or a kernel address HOST:CHANNEL:TARGET:LUN";
    }
    given.device = std::string(value);
    return std::nullopt;
}

}  // namespace

std::optional<aspi::DeviceLocation> ParseDrive(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        // For "1:2:3" the colons at 1 and 3 give the parts "1", "2" and "3". At the last part
        // colon is npos and the count is huge, which substr cuts to the end of the text. An empty
        // text gives one empty part, which the count check below refuses.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) {
        return std::nullopt;
    }
    const auto adapter = platform::WholeNumber(parts[0], kMaxAddress);
    const auto target = platform::WholeNumber(parts[1], kMaxAddress);
    // A LUN left out counts as 0, so "1:2" means 1:2:0. One that is written but not accepted
    // leaves the optional empty and the whole address is refused.
    const auto lun =
        parts.size() == 3 ? platform::WholeNumber(parts[2], kMaxLun) : std::optional(0L);
    if (!adapter || !target || !lun) {
        return std::nullopt;
    }
    return aspi::DeviceLocation{static_cast<std::int16_t>(*adapter),
                                static_cast<std::int16_t>(*target),
                                static_cast<std::int16_t>(*lun)};
}

std::variant<Options, Finished> ParseOptions(std::span<const std::string_view> arguments) {
    const platform::Option<Given> options[] = {
        {{"drive", "A:T[:L]", "Report the drive at adapter A, target T and LUN L (default 0)."},
         StoreDrive},
        {{"device", "PATH",
          "Report the drive of that device node (/dev/sr0, /dev/sg3), a link to one\n"
          "(/dev/cdrom, /dev/disk/by-id/...), or kernel address HOST:CHANNEL:TARGET:LUN."},
         StoreDevice},
        {{"all", "", "Report every CD-ROM drive on the bus."}, platform::SetFlag(&Given::all)},
        {{"list", "",
          "List every CD-ROM drive, one line a drive: its address, kernel address, nodes,\n"
          "vendor, product, revision and whether a disc is in it; no disc is read."},
         platform::SetFlag(&Given::list)},
        {{"json", "", "Write JSON for scripts instead of text."}, platform::SetFlag(&Given::json)},
        {{"gaps", "",
          "Search the Q sub-channel for pregaps, index points and a hidden\n"
          "first track (a few READ CDs a track)."},
         platform::SetFlag(&Given::gaps)},
        {{"cuesheet", "", "Write the disc as a CUE sheet instead (with --gaps, its INDEX points)."},
         platform::SetFlag(&Given::cueSheet)},
        {{"cuesheet-files", "PATTERN",
          "The sheet's file of each track, %n its number (default %n.wav)."},
         StoreCueFilePattern},
        {platform::kCueOption, platform::SetFileName(&Given::cue)},
        {platform::kBusOption, platform::SetFileName(&Given::bus)},
    };
    auto parsed = platform::ParseCommandLine<Given>(kHelp, options, arguments);
    if (auto* finished = std::get_if<Finished>(&parsed)) {
        return std::move(*finished);
    }
    // Finished was dealt with above, so the variant holds a Given and the pointer is not null. The
    // reference points into parsed, which has to outlive it.
    const Given& given = *std::get_if<Given>(&parsed);
    // Each names the drives to read; the list names them all.
    const std::pair<bool, std::string_view> selections[] = {
        {given.drive.has_value(), "--drive"},
        {given.device.has_value(), "--device"},
        {given.all, "--all"},
        {given.list, "--list"},
    };
    std::string_view chosenOne;
    for (const auto& [isGiven, name] : selections) {
        if (!isGiven) {
            continue;
        }
        // At most one selection gets past this loop. With --list and --drive 0:1 the fault names
        // --drive first, because the table's order counts and not the order typed.
        if (!chosenOne.empty()) {
            return platform::UsageFault(kHelp.name, ExcludeEachOther(chosenOne, name));
        }
        chosenOne = name;
    }
    const platform::BusChoice bus{given.cue, given.bus};
    if (const auto fault = platform::BusChoiceFault(bus)) {
        return platform::UsageFault(kHelp.name, *fault);
    }
    // A sheet describes a single disc and takes the place of the JSON, so it goes with neither
    // several drives nor --json. With several conflicts the fault names the first of --json, --all
    // and --list.
    if (given.cueSheet && (given.json || given.all || given.list)) {
        return platform::UsageFault(kHelp.name,
                                    ExcludeEachOther("--cuesheet", given.json  ? "--json"
                                                                   : given.all ? "--all"
                                                                               : "--list"));
    }
    // The list reads no disc, so there would be nothing to search for gaps.
    if (given.list && given.gaps) {
        return platform::UsageFault(kHelp.name, ExcludeEachOther("--list", "--gaps"));
    }
    if (given.cueFilePattern && !given.cueSheet) {
        return platform::UsageFault(kHelp.name, "'--cuesheet-files' needs '--cuesheet'");
    }
    Options chosen;
    chosen.json = given.json;
    chosen.gaps = given.gaps;
    chosen.cueSheet = given.cueSheet;
    chosen.cueFilePattern = given.cueFilePattern.value_or(std::string(kDefaultCueFilePattern));
    chosen.bus = bus;
    chosen.list = given.list;
    // The loop above left at most one of these set, so the order of the tests does not matter. The
    // list looks for drives just as --all does; chosen.list then decides what is written about
    // them.
    chosen.selection = given.all || given.list ? Selection::kAll
                       : given.drive           ? Selection::kOne
                       : given.device          ? Selection::kNamed
                                               : Selection::kFirst;
    // Only meaningful with Selection::kOne, as device is only with Selection::kNamed; otherwise
    // both hold mere defaults.
    chosen.drive = given.drive.value_or(aspi::DeviceLocation{});
    chosen.device = given.device.value_or("");
    return chosen;
}

}  // namespace report
