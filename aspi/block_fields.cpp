// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/block_fields.h"

#include <limits>

namespace aspi {

// Converts pointers and event handles to and from the 32-bit fields of a request block, testing an
// address against the field's range before the narrowing cast could drop its upper bits.
std::optional<std::uint32_t> ToBufferField(const void* address) {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    // 0xFFFFFFFF still passes, while 0x100000000 would be cut to 0 by the cast. A null address
    // yields a field of 0, not nullopt.
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void* FromBufferField(std::uint32_t field) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the one place a block field becomes an address
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(field));
}

std::uint32_t ToEventField(int handle) {
    return static_cast<std::uint32_t>(handle);
}

int FromEventField(std::uint32_t field) {
    return static_cast<int>(field);
}

}  // namespace aspi
