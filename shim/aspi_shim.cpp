// SPDX-License-Identifier: GPL-3.0-or-later
// The library's three entry points, its only exported symbols. The backend is chosen once per
// process: the one drive of the CUE sheet that ASPISHIM_CUE names, the emulated bus that
// ASPISHIM_BUS names, or else the real drives.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/standard_error.h"
#include "shim/emulated/emulated_bus.h"
#include "shim/linux/sg_bus.h"
#include "shim/retrying_backend.h"
#include "shim/srb_dispatch.h"

namespace {

// Both backends get the same retries, so that the emulated drives behave as real ones do.
std::unique_ptr<shim::Backend> ChooseBackend() {
    // The sheet comes first: it is named for one run, where ASPISHIM_BUS may be exported.
    if (const char* sheet = std::getenv("ASPISHIM_CUE"); sheet != nullptr) {
        return shim::WithRetries(shim::LoadCueSheetBus(sheet, platform::StandardError()),
                                 shim::ProcessClock());
    }
    if (const char* busFile = std::getenv("ASPISHIM_BUS"); busFile != nullptr) {
        return shim::WithRetries(shim::LoadEmulatedBus(busFile, platform::StandardError()),
                                 shim::ProcessClock());
    }
    return shim::WithRetries(shim::MakeSgBackend(), shim::ProcessClock());
}

// Null when the layer counts as absent.
shim::Backend* ProcessBackend() {
    static const std::unique_ptr<shim::Backend> backend = ChooseBackend();
    return backend.get();
}

}  // namespace

// The library builds with hidden visibility (GCC and Clang attribute), so that these three are
// its only exported symbols.
#define ASPISHIM_EXPORT extern "C" __attribute__((visibility("default")))

ASPISHIM_EXPORT int CheckASP32InitializedEx() noexcept {
    try {
        shim::Backend* backend = ProcessBackend();
        return backend != nullptr && backend->Present() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

ASPISHIM_EXPORT std::uint32_t GetASPI32SupportInfoEx() noexcept {
    try {
        shim::Backend* backend = ProcessBackend();
        return backend != nullptr && backend->Present() ? backend->SupportInfo() : 0;
    } catch (...) {
        return 0;
    }
}

ASPISHIM_EXPORT std::uint32_t SendASPI32CommandEx(void* requestBlock) noexcept {
    try {
        shim::Backend* backend = ProcessBackend();
        if (backend == nullptr || !backend->Present()) {
            return 0;
        }
        return shim::Dispatch(*backend, requestBlock);
    } catch (...) {
        return 0;
    }
}
