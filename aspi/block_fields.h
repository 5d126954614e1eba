// SPDX-License-Identifier: GPL-3.0-or-later
// The 32-bit address and event fields of a request block. Addresses are converted only here, so
// that a pointer that does not fit is refused in one place instead of being truncated.
#pragma once

#include <cstdint>
#include <optional>

namespace aspi {

// The value for SRB_BufPointer, or nothing when the address lies at or above 4 GiB.
[[nodiscard]] std::optional<std::uint32_t> ToBufferField(const void* address);
[[nodiscard]] void* FromBufferField(std::uint32_t field);

// Event handles are descriptors, which always fit SRB_PostProc.
[[nodiscard]] std::uint32_t ToEventField(int handle);
[[nodiscard]] int FromEventField(std::uint32_t field);

}  // namespace aspi
