// SPDX-License-Identifier: GPL-3.0-or-later
// The command line every program reads, without Qt: long options as `--name value` or
// `--name=value`, a unique beginning of a name for the name, `--` ending the options, --help and
// --version on standard output with exit status 0, and a wrong option or value named in one
// line on standard error with exit status 2. A program's options are a table, a line an option.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// What a program says of itself in its help, around the list of its options.
struct ProgramHelp {
    std::string_view name;
    std::string_view description;  // after the usage line
    std::string_view epilogue;     // after the options; may be empty
};

// An option as the parser and the help see it.
struct OptionName {
    std::string_view name;       // without its dashes
    std::string_view valueName;  // how the help shows its value; empty for an option without one
    std::string_view help;       // lines after the first are indented under it
};

// Help and version for standard output, a usage fault for standard error.
struct Finished {
    int status = 0;
    std::string out;
    std::string err;
};

// An option given, in the order given: its index in the table and its value.
struct GivenOption {
    std::size_t option = 0;
    std::string value;
};

// Reads `arguments` (without the program's name) against `options`, to which --help (-h) and
// --version are added. The options given, or what the program ends with: the help or the
// version as soon as either is met, or the first fault. Takes no operands.
[[nodiscard]] std::variant<std::vector<GivenOption>, Finished> ReadOptions(
    const ProgramHelp& program, std::span<const OptionName> options,
    std::span<const std::string_view> arguments);

[[nodiscard]] Finished UsageFault(std::string_view program, std::string_view fault);

// The arguments after the program's name.
[[nodiscard]] std::vector<std::string_view> Arguments(int argc, char** argv);

// Writes the help or the version to standard output, a fault to standard error; gives the
// status to exit with, kExitFault (said on standard error) when the help or the version did not
// all reach standard output.
[[nodiscard]] int WriteFinished(std::string_view program, const Finished& finished);

// Names an option's bad value and what it takes, as a usage fault.
[[nodiscard]] Finished BadValue(std::string_view program, std::string_view option,
                                std::string_view takes, std::string_view value);

// Stores an option's value into the program's settings: nothing when taken, or else what the
// option takes ("a number from 0 to 10").
template <typename Settings>
using StoreValue = std::function<std::optional<std::string>(Settings&, std::string_view value)>;

template <typename Settings>
struct Option {
    OptionName name;
    StoreValue<Settings> store;
};

// Reads the command line into `settings` by the table: the settings, or what to end with.
template <typename Settings>
[[nodiscard]] std::variant<Settings, Finished> ParseCommandLine(
    const ProgramHelp& program, std::span<const Option<Settings>> options,
    std::span<const std::string_view> arguments, Settings settings = {}) {
    std::vector<OptionName> names;
    names.reserve(options.size());
    for (const Option<Settings>& option : options) {
        names.push_back(option.name);
    }
    auto read = ReadOptions(program, names, arguments);
    if (auto* finished = std::get_if<Finished>(&read)) {
        return std::move(*finished);
    }
    for (const GivenOption& given : *std::get_if<std::vector<GivenOption>>(&read)) {
        const Option<Settings>& option = options[given.option];
        if (const std::optional<std::string> takes = option.store(settings, given.value)) {
            return BadValue(program.name, option.name.name, *takes, given.value);
        }
    }
    return settings;
}

// The stores of the common kinds of option.
template <typename Settings>
[[nodiscard]] StoreValue<Settings> SetFlag(bool Settings::*field) {
    return [field](Settings& settings, std::string_view) -> std::optional<std::string> {
        settings.*field = true;
        return std::nullopt;
    };
}

template <typename Settings>
[[nodiscard]] StoreValue<Settings> SetText(std::string Settings::*field) {
    return [field](Settings& settings, std::string_view value) -> std::optional<std::string> {
        settings.*field = std::string(value);
        return std::nullopt;
    };
}

// A whole decimal number from 0 to `maximum`, nothing before or after it.
[[nodiscard]] std::optional<long> WholeNumber(std::string_view text, long maximum);

template <typename Settings, typename Number>
[[nodiscard]] StoreValue<Settings> SetNumber(Number Settings::*field, Number maximum) {
    return
        [field, maximum](Settings& settings, std::string_view value) -> std::optional<std::string> {
            const std::optional<long> number = WholeNumber(value, static_cast<long>(maximum));
            if (!number) {
                return "a number from 0 to " + std::to_string(maximum);
            }
            settings.*field = static_cast<Number>(*number);
            return std::nullopt;
        };
}

}  // namespace platform
