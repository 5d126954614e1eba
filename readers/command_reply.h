// SPDX-License-Identifier: GPL-3.0-or-later
// One command and its reply, for the readers that decode a reply as plain bytes: each call has
// its own request block and reply area below 4 GiB, so an abandoned command keeps its memory
// and no later command shares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"

namespace readers {

// Why a reader gives no value, in words.
struct ReadFailure {
    std::string text;
    // The drive answered ILLEGAL REQUEST: it has no such command, or not for this disc. That
    // leaves the value unknown but is no failure of the read.
    bool refused = false;
    // The host adapter or the link failed the command, with no word from the drive and no
    // timeout: some bridges and emulated drives fail a command they do not have that way.
    bool transportFailed = false;
    // The drive answered with another format than asked for: it does not have this one.
    bool otherFormat = false;
    // The drive answered NOT READY, medium not present: the tray is empty.
    bool noMedium = false;
};

// What a reader gives: its value, or why there is none.
template <typename Value>
using ReadResult = std::variant<Value, ReadFailure>;

// A reply that does not say what its command asks.
[[nodiscard]] inline ReadFailure Invalid(std::string text) {
    return ReadFailure{std::move(text), false};
}

// The reply bytes the drive sent (the whole area, zero where it wrote nothing, from a layer that
// does not count them), or why the command failed: the outcome's values and words.
[[nodiscard]] ReadResult<std::vector<std::uint8_t>> SendForReply(aspi::CommandContext& context,
                                                                 aspi::DeviceLocation location,
                                                                 std::span<const std::uint8_t> cdb,
                                                                 std::size_t replyBytes,
                                                                 const aspi::CommandLabel& label);

// Decodes a reply with `decode`, which takes the bytes and gives a ReadResult of its own.
template <typename Decode>
[[nodiscard]] auto SendAndDecode(aspi::CommandContext& context, aspi::DeviceLocation location,
                                 std::span<const std::uint8_t> cdb, std::size_t replyBytes,
                                 const aspi::CommandLabel& label, Decode decode)
    -> decltype(decode(std::span<const std::uint8_t>{})) {
    auto reply = SendForReply(context, location, cdb, replyBytes, label);
    if (auto* failure = std::get_if<ReadFailure>(&reply)) {
        return std::move(*failure);
    }
    return decode(std::span<const std::uint8_t>(std::get<std::vector<std::uint8_t>>(reply)));
}

}  // namespace readers
