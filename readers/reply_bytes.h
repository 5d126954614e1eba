// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded reading of wire structs out of a reply's bytes: a struct that does not fit is absent,
// never read past the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "wire/srb.h"

namespace readers {

template <typename Wire>
[[nodiscard]] std::optional<Wire> ReadWire(std::span<const std::uint8_t> reply,
                                           std::size_t offset) {
    static_assert(aspi::IsWireBlock<Wire>);
    if (offset > reply.size() || reply.size() - offset < sizeof(Wire)) {
        return std::nullopt;
    }
    Wire wire{};
    std::memcpy(&wire, reply.data() + offset, sizeof(Wire));
    return wire;
}

// The reply cut to what its length field counts: the field ends at `lengthEnd` and counts
// `length` bytes after it. A drive that has more than the area holds stops at the area's end.
[[nodiscard]] inline std::span<const std::uint8_t> CutToLength(std::span<const std::uint8_t> reply,
                                                               std::size_t lengthEnd,
                                                               std::size_t length) {
    return reply.first(std::min(reply.size(), lengthEnd + length));
}

}  // namespace readers
