// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bus_choice.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// A relative name is the current directory's; made absolute it means the same to the layer
// whatever directory the process is in when the layer reads it.
std::string Absolute(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.string();
}

}  // namespace

std::optional<std::string> BusChoiceFault(const BusChoice& choice) {
    if (!choice.cue.empty() && !choice.bus.empty()) {
        return std::string("'--cue' and '--bus' exclude each other");
    }
    return std::nullopt;
}

void ChooseEmulatedBus(const BusChoice& choice) {
    if (!choice.cue.empty()) {
        setenv("ASPISHIM_CUE", Absolute(choice.cue).c_str(), 1);
        unsetenv("ASPISHIM_BUS");
    } else if (!choice.bus.empty()) {
        setenv("ASPISHIM_BUS", Absolute(choice.bus).c_str(), 1);
        unsetenv("ASPISHIM_CUE");
    }
}

}  // namespace platform
