// SPDX-License-Identifier: GPL-3.0-or-later
// How a decoder fuzz input is laid out: the command outcome the reply came with, then the reply
// bytes as the drive wrote them. A short input leaves the rest of the reply area zero, as a drive
// that wrote less does; bytes beyond the area are dropped, as the layer bounds them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "aspi/command_outcome.h"

namespace fuzz {

inline constexpr std::size_t kOutcomeBytes = 5;

struct DecoderInput {
    aspi::CommandOutcome outcome;
    std::span<const std::uint8_t> reply;
};

[[nodiscard]] inline DecoderInput SplitDecoderInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, kOutcomeBytes> head{};
    std::copy_n(data, std::min(size, head.size()), head.begin());
    DecoderInput input;
    input.outcome = aspi::CommandOutcome{.status = head[0],
                                         .haStat = head[1],
                                         .targStat = head[2],
                                         .senseKey = head[3],
                                         .senseCode = head[4]};
    if (size > kOutcomeBytes) {
        input.reply = std::span(data + kOutcomeBytes, size - kOutcomeBytes);
    }
    return input;
}

// A zeroed reply area with as much of `bytes` as fits.
template <typename Reply>
[[nodiscard]] Reply ReplyFrom(std::span<const std::uint8_t> bytes) {
    Reply reply{};
    if (!bytes.empty()) {
        std::memcpy(&reply, bytes.data(), std::min(bytes.size(), sizeof reply));
    }
    return reply;
}

// A broken property is a finding like a crash: abort so that libFuzzer keeps the input.
inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace fuzz
