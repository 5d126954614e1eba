// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the disc's CD-TEXT packs into the listing; the command is polled.
#pragma once

#include <string>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/cdtext_decoder.h"
#include "readers/replies.h"

namespace readers {

// `reply` is the run's zeroed reply area inside `slot.memory`; it is filled in place.
[[nodiscard]] std::string ReadCdText(aspi::CommandContext& context, aspi::DeviceLocation location,
                                     const aspi::CommandSlot& slot, CdTextReply& reply);

}  // namespace readers
