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

std::optional<BusEnvironment> EnvironmentFor(const BusChoice& choice) {
    if (!choice.cue.empty()) {
        return BusEnvironment{"ASPISHIM_CUE", Absolute(choice.cue), "ASPISHIM_BUS"};
    }
    if (!choice.bus.empty()) {
        return BusEnvironment{"ASPISHIM_BUS", Absolute(choice.bus), "ASPISHIM_CUE"};
    }
    return std::nullopt;
}

void ChooseEmulatedBusBeforeThreads(const BusChoice& choice) {
    if (const auto environment = EnvironmentFor(choice)) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet
        setenv(environment->set.c_str(), environment->value.c_str(), 1);
        // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet
        unsetenv(environment->unset.c_str());
    }
}

}  // namespace platform
