// SPDX-License-Identifier: GPL-3.0-or-later
// The disc's media catalog number and the tracks' ISRCs, from READ SUB-CHANNEL formats 02h and
// 03h.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

// Nothing when the drive found none (the valid bit clear); refuses a reply of another format or
// track, or a code that is not 13 digits (an MCN) or 12 letters and digits (an ISRC).
[[nodiscard]] ReadResult<std::optional<std::string>> DecodeMcn(std::span<const std::uint8_t> reply);
[[nodiscard]] ReadResult<std::optional<std::string>> DecodeIsrc(std::span<const std::uint8_t> reply,
                                                                int track);

[[nodiscard]] ReadResult<std::optional<std::string>> ReadMcn(aspi::CommandContext& context,
                                                             aspi::DeviceLocation location);
[[nodiscard]] ReadResult<std::optional<std::string>> ReadIsrc(aspi::CommandContext& context,
                                                              aspi::DeviceLocation location,
                                                              int track);

}  // namespace readers
