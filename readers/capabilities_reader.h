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

// Each value is absent when the page ends before its bytes, as an older drive's shorter page may.
struct Capabilities {
    // "CD-R", "CD-RW", "DVD-ROM", ..., "CD-DA", "ISRC", ...
    std::optional<std::vector<std::string>> reads;
    // "CD-R", "CD-RW", "DVD-R", "DVD-RAM", "test write"
    std::optional<std::vector<std::string>> writes;
    std::optional<std::uint16_t> maxReadSpeedKBps;
    std::optional<std::uint16_t> bufferKiB;
};

// Refuses a reply whose page is not 2Ah or ends before its write bits.
[[nodiscard]] ReadResult<Capabilities> DecodeCapabilities(std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<Capabilities> ReadCapabilities(aspi::CommandContext& context,
                                                        aspi::DeviceLocation location);

}  // namespace readers
