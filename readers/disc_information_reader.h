// SPDX-License-Identifier: GPL-3.0-or-later
// The disc as a whole from READ DISC INFORMATION: whether it is empty, open or closed, whether
// it can be erased, and how many sessions it has.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

struct DiscInformation {
    std::string status;  // "empty", "incomplete", "complete" or "other"
    bool erasable = false;
    std::optional<int> sessions;  // counting an open last session; absent past a short reply
};

// Takes the fields a short reply holds; refuses one without the disc status, or one that counts
// no session (even a blank disc has its open one).
[[nodiscard]] ReadResult<DiscInformation> DecodeDiscInformation(
    std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<DiscInformation> ReadDiscInformation(aspi::CommandContext& context,
                                                              aspi::DeviceLocation location);

}  // namespace readers
