// SPDX-License-Identifier: GPL-3.0-or-later
// The drive's profiles from GET CONFIGURATION: the one of the disc in it, and every one it has.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

struct Profiles {
    std::uint16_t current = 0;  // 0: no disc, or none the drive can use
    std::vector<std::uint16_t> all;
};

// "CD-ROM", "DVD+R", "BD-RE", ...; a number without a name as "profile 0x1234".
[[nodiscard]] std::string ProfileName(std::uint16_t profile);

// The profile list feature must come first; refuses a reply without it.
[[nodiscard]] ReadResult<Profiles> DecodeProfiles(std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<Profiles> ReadProfiles(aspi::CommandContext& context,
                                                aspi::DeviceLocation location);

}  // namespace readers
