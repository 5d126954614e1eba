// SPDX-License-Identifier: GPL-3.0-or-later
// The 32-bit address and event fields of a request block. Addresses are converted only here, so
// that a pointer that does not fit is refused in one place instead of being truncated.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace aspi {

// The value for SRB_BufPointer, or nothing when the address lies at or above 4 GiB.
[[nodiscard]] inline std::optional<std::uint32_t> ToBufferField(const void* address) {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

[[nodiscard]] inline void* FromBufferField(std::uint32_t field) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the one place a block field becomes an address
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(field));
}

// Event handles are descriptors, which always fit SRB_PostProc.
[[nodiscard]] inline std::uint32_t ToEventField(int handle) {
    return static_cast<std::uint32_t>(handle);
}

[[nodiscard]] inline int FromEventField(std::uint32_t field) {
    return static_cast<int>(field);
}

}  // namespace aspi
