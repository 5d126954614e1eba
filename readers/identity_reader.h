// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the drive's INQUIRY data into its identity texts; the command is polled.
#pragma once

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"
#include "readers/identity_decoder.h"
#include "readers/replies.h"

namespace readers {

// `reply` is the run's zeroed reply area inside `slot.memory`; it is filled in place.
[[nodiscard]] Identity ReadIdentity(aspi::CommandContext& context, aspi::DeviceLocation location,
                                    const aspi::CommandSlot& slot, InquiryReply& reply);

// The report's reading: INQUIRY data in a reply area of its own, refused when cut short.
[[nodiscard]] ReadResult<InquiryData> ReadInquiry(aspi::CommandContext& context,
                                                  aspi::DeviceLocation location);

}  // namespace readers
