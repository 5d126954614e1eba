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
#include <string>

#include "readers/command_reply.h"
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

// The struct with zeros past the bytes that arrived, for a reply that may be shorter than the
// struct: only fields that its length field counts, and that CutShort found arrived, are read.
template <typename Wire>
[[nodiscard]] Wire ReadPadded(std::span<const std::uint8_t> reply) {
    static_assert(aspi::IsWireBlock<Wire>);
    Wire wire{};
    if (!reply.empty()) {
        std::memcpy(&wire, reply.data(), std::min(reply.size(), sizeof(Wire)));
    }
    return wire;
}

// Whether the transfer ended before the bytes the reply's length field counts: the field ends at
// `lengthEnd` and counts `length` bytes after it. A drive with more than the reply area
// (`areaBytes`) holds stops at the area's end, which is no cut. A cut reply is not read at all:
// what is missing could be anything, and a layer that counts the bytes says where it ends.
[[nodiscard]] inline std::optional<ReadFailure> CutShort(std::span<const std::uint8_t> reply,
                                                         std::size_t lengthEnd, std::size_t length,
                                                         std::size_t areaBytes) {
    const std::size_t promised = std::min(areaBytes, lengthEnd + length);
    if (reply.size() >= promised) {
        return std::nullopt;
    }
    return Invalid("invalid reply (cut short: " + std::to_string(reply.size()) + " of " +
                   std::to_string(promised) + " bytes)");
}

// The reply cut to what its length field counts: the field ends at `lengthEnd` and counts
// `length` bytes after it. A drive that has more than the area holds stops at the area's end.
[[nodiscard]] inline std::span<const std::uint8_t> CutToLength(std::span<const std::uint8_t> reply,
                                                               std::size_t lengthEnd,
                                                               std::size_t length) {
    return reply.first(std::min(reply.size(), lengthEnd + length));
}

}  // namespace readers
