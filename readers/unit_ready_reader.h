// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a disc is in the drive, asked without reading it: TEST UNIT READY.
#pragma once

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

// True when the drive is ready, false when it answers NOT READY, medium not present; any other
// answer leaves it unknown, and is the failure.
[[nodiscard]] ReadResult<bool> ReadDiscPresent(aspi::CommandContext& context,
                                               aspi::DeviceLocation location);

}  // namespace readers
