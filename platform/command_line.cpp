// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "platform/exit_status.h"
#include "platform/standard_output.h"
#include "text/escape.h"

namespace platform {
namespace {

// getopt_long's answers for the long options: above every short option's letter.
constexpr int kVersion = 256;
constexpr int kFirstOption = 257;
constexpr int kHelp = 'h';
// Stops at the first operand (so that the environment's POSIXLY_CORRECT changes nothing),
// answers ':' for a missing value and prints nothing: the faults are worded here.
constexpr const char* kShortOptions = "+:h";

constexpr OptionName kHelpOption{"help", "", "Show this help and exit."};
constexpr OptionName kVersionOption{"version", "", "Show the program's name and version and exit."};

std::string Quoted(std::string_view argument) {
    return '\'' + text::EscapedForOutput(argument) + '\'';
}

std::string Spelled(const OptionName& option) {
    std::string spelled = "--" + std::string(option.name);
    if (!option.valueName.empty()) {
        spelled += ' ' + std::string(option.valueName);
    }
    return spelled;
}

std::string HelpText(const ProgramHelp& program, std::span<const OptionName> options) {
    struct Line {
        std::string spelled;
        std::string_view help;
    };
    std::vector<Line> lines;
    for (const OptionName& option : options) {
        lines.push_back({Spelled(option), option.help});
    }
    lines.push_back({"-h, --help", kHelpOption.help});
    lines.push_back({"--version", kVersionOption.help});
    std::size_t width = 0;
    for (const Line& line : lines) {
        width = std::max(width, line.spelled.size());
    }
    const std::string indent(width + 4, ' ');

    std::string help = "Usage: " + std::string(program.name) + " [options]\n";
    help += std::string(program.description) + "\n\nOptions:\n";
    for (const Line& line : lines) {
        help += "  " + line.spelled + std::string(width - line.spelled.size() + 2, ' ');
        for (const char c : line.help) {
            help += c;
            if (c == '\n') {
                help += indent;
            }
        }
        help += '\n';
    }
    if (!program.epilogue.empty()) {
        help += '\n' + std::string(program.epilogue) + '\n';
    }
    return help;
}

// The option named by `got`, getopt_long's answer for it.
const OptionName& Named(std::span<const OptionName> options, int got) {
    if (got == kHelp) {
        return kHelpOption;
    }
    if (got == kVersion) {
        return kVersionOption;
    }
    return options[static_cast<std::size_t>(got - kFirstOption)];
}

bool IsOption(std::span<const OptionName> options, int got) {
    return got == kHelp || got == kVersion ||
           (got >= kFirstOption && static_cast<std::size_t>(got - kFirstOption) < options.size());
}

// A long option getopt_long did not take: a beginning of several names, or of none.
std::string UnknownOrAmbiguous(std::span<const OptionName> options, std::string_view word) {
    const std::string_view typed = word.substr(0, word.find('='));
    const std::string_view start = typed.substr(std::min<std::size_t>(2, typed.size()));
    std::vector<std::string_view> candidates;
    for (const OptionName* option : {&kHelpOption, &kVersionOption}) {
        if (option->name.starts_with(start)) {
            candidates.push_back(option->name);
        }
    }
    for (const OptionName& option : options) {
        if (option.name.starts_with(start)) {
            candidates.push_back(option.name);
        }
    }
    if (start.empty() || candidates.size() < 2) {
        return "unknown option " + Quoted(start.empty() ? word : typed);
    }
    std::sort(candidates.begin(), candidates.end());
    std::string fault = "ambiguous option " + Quoted(typed) + ": it could be ";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0) {
            fault += i + 1 == candidates.size() ? " or " : ", ";
        }
        fault += Quoted("--" + std::string(candidates[i]));
    }
    return fault;
}

}  // namespace

std::variant<std::vector<GivenOption>, Finished> ReadOptions(
    const ProgramHelp& program, std::span<const OptionName> options,
    std::span<const std::string_view> arguments) {
    // getopt_long takes C strings it may write to, after the program's name.
    std::vector<std::string> words{std::string(program.name)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    std::vector<std::string> names;
    names.reserve(options.size());
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        names.emplace_back(options[i].name);
        table.push_back({names.back().c_str(),
                         options[i].valueName.empty() ? no_argument : required_argument, nullptr,
                         kFirstOption + static_cast<int>(i)});
    }
    table.push_back({"help", no_argument, nullptr, kHelp});
    table.push_back({"version", no_argument, nullptr, kVersion});
    table.push_back({nullptr, 0, nullptr, 0});

    // The parser's state is global: 0 makes the C library start over (and forget an earlier
    // command line, as in the tests), and its own messages stay unwritten. Programs read their
    // command lines before they start a thread.
    optind = 0;
    opterr = 0;
    std::vector<GivenOption> given;
    for (;;) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread, as said above
        const int got = getopt_long(argc, argv.data(), kShortOptions, table.data(), nullptr);
        if (got == -1) {
            break;
        }
        if (got == kHelp) {
            return Finished{kExitRead, HelpText(program, options), ""};
        }
        if (got == kVersion) {
            return Finished{kExitRead, std::string(program.name) + " " TOCINFO_VERSION "\n", ""};
        }
        if (IsOption(options, got) && got >= kFirstOption) {
            given.push_back(
                {static_cast<std::size_t>(got - kFirstOption), optarg == nullptr ? "" : optarg});
            continue;
        }
        // ':' a missing value; '?' a value given to an option without one, an unknown short
        // option, or a long one that is unknown or ambiguous.
        if (IsOption(options, optopt)) {
            const std::string name = Quoted("--" + std::string(Named(options, optopt).name));
            return UsageFault(program.name, got == ':' ? "missing value after " + name
                                                       : name + " takes no value");
        }
        if (optopt > 0 && optopt < kVersion) {
            return UsageFault(
                program.name,
                "unknown option " + Quoted(std::string{'-', static_cast<char>(optopt)}));
        }
        // The word just passed: getopt_long has stepped over it.
        const int word = std::clamp(optind - 1, 1, argc - 1);
        return UsageFault(program.name, UnknownOrAmbiguous(options, argv[word]));
    }
    if (optind < argc) {
        return UsageFault(program.name, "unexpected argument " + Quoted(argv[optind]));
    }
    return given;
}

Finished UsageFault(std::string_view program, std::string_view fault) {
    const std::string name(program);
    return Finished{
        kExitUsage, "",
        name + ": " + std::string(fault) + "\nTry '" + name + " --help' for more information.\n"};
}

std::optional<long> WholeNumber(std::string_view text, long maximum) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> Arguments(int argc, char** argv) {
    return {argv + std::min(argc, 1), argv + argc};
}

int WriteFinished(std::string_view program, const Finished& finished) {
    if (!WriteStandardOutput(program, finished.out)) {
        return kExitFault;
    }
    WriteStandardError(finished.err);
    return finished.status;
}

Finished BadValue(std::string_view program, std::string_view option, std::string_view takes,
                  std::string_view value) {
    return UsageFault(program, Quoted("--" + std::string(option)) + " takes " + std::string(takes) +
                                   ", not " + Quoted(value));
}

}  // namespace platform
