// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated bus a program's command line names for the layer: `--cue SHEET`, a rip's CUE
// sheet served as one drive, or `--bus FILE`, a bus file. The layer reads its environment at its
// first call and chooses its backend then, so the choice is put there before that call.
#pragma once

#include <optional>
#include <string>

#include "platform/command_line.h"

namespace platform {

// The option lines, the same in every program.
inline constexpr OptionName kCueOption{
    "cue", "SHEET",
    "Serve the CUE sheet SHEET, a rip with its track files, as one emulated\n"
    "drive instead of this machine's drives."};
inline constexpr OptionName kBusOption{
    "bus", "FILE", "Serve the emulated bus of the bus file FILE, as ASPISHIM_BUS=FILE does."};

struct BusChoice {
    std::string cue;  // empty: not given
    std::string bus;
};

// Stores a file name, which may not be empty.
template <typename Settings>
[[nodiscard]] StoreValue<Settings> SetFileName(std::string Settings::*field) {
    return [field](Settings& settings, std::string_view value) -> std::optional<std::string> {
        if (value.empty()) {
            return std::string("a file name");
        }
        settings.*field = std::string(value);
        return std::nullopt;
    };
}

// The usage fault of a choice, when both are given.
[[nodiscard]] std::optional<std::string> BusChoiceFault(const BusChoice& choice);

// Where the layer reads the choice: `set` (ASPISHIM_CUE or ASPISHIM_BUS) to the absolute path
// (relative names are the current directory's) and `unset`, the other, removed; nothing when
// neither is given. The choice has no fault.
struct BusEnvironment {
    std::string set;
    std::string value;
    std::string unset;
};
[[nodiscard]] std::optional<BusEnvironment> EnvironmentFor(const BusChoice& choice);

// Puts the choice in the environment with the C library, which no other thread may read or
// write meanwhile: for a program that has started none yet. The window, whose toolkit has its
// threads by then, writes it through the toolkit's own guarded calls.
void ChooseEmulatedBusBeforeThreads(const BusChoice& choice);

}  // namespace platform
