// SPDX-License-Identifier: GPL-3.0-or-later
// What the drive reads and writes, its fastest read and its buffer, from MODE SENSE(10)'s CD
// capabilities page (2Ah).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

struct Capabilities {
    std::vector<std::string> reads;   // "CD-R", "CD-RW", "DVD-ROM", ..., "CD-DA", "ISRC", ...
    std::vector<std::string> writes;  // "CD-R", "CD-RW", "DVD-R", "DVD-RAM", "test write"
    std::optional<std::uint16_t> maxReadSpeedKBps;  // absent when the page ends before it
    std::optional<std::uint16_t> bufferKiB;
};

// Refuses a reply whose page is not 2Ah or is shorter than its read and write bits.
[[nodiscard]] ReadResult<Capabilities> DecodeCapabilities(std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<Capabilities> ReadCapabilities(aspi::CommandContext& context,
                                                        aspi::DeviceLocation location);

}  // namespace readers
