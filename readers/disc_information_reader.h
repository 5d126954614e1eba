// SPDX-License-Identifier: GPL-3.0-or-later
// The disc as a whole from READ DISC INFORMATION: whether it is empty, open or closed, whether
// it can be erased, and how many sessions it has.
#pragma once

#include <span>
#include <string>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

struct DiscInformation {
    std::string status;  // "empty", "incomplete", "complete" or "other"
    bool erasable = false;
    int sessions = 0;  // counting an open last session
};

// Refuses a reply shorter than the fields read.
[[nodiscard]] ReadResult<DiscInformation> DecodeDiscInformation(
    std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<DiscInformation> ReadDiscInformation(aspi::CommandContext& context,
                                                              aspi::DeviceLocation location);

}  // namespace readers
