// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the disc's CD-TEXT packs into the listing; the command is polled.
#pragma once

#include <string>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/cd_text_decoder.h"
#include "readers/replies.h"

namespace readers {

struct CdTextReading {
    std::string listing;
    // False when the command failed, unless the drive refused it as an illegal request: that is
    // how drives say that the disc has no CD-TEXT to give, not a failure to read it.
    bool read = false;
};

// `reply` is the run's zeroed reply area inside `slot.memory`; it is filled in place.
[[nodiscard]] CdTextReading ReadCdText(aspi::CommandContext& context, aspi::DeviceLocation location,
                                       const aspi::CommandSlot& slot, CdTextReply& reply);

}  // namespace readers
