// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the disc's table of contents into the TOC line; the command waits on an event, bounded.
#pragma once

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/replies.h"
#include "readers/toc_decoder.h"

namespace readers {

// `reply` is the run's zeroed reply area inside `slot.memory`; it is filled in place.
[[nodiscard]] TocDecoding ReadToc(aspi::CommandContext& context, aspi::DeviceLocation location,
                                  const aspi::CommandSlot& slot, TocReply& reply);

}  // namespace readers
