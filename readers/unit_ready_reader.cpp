// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/unit_ready_reader.h"

#include <variant>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"

namespace readers {

// One failure becomes an answer: noMedium gives false, while another ReadFailure is moved out to
// the caller unchanged. On success the reply's content is not looked at.
ReadResult<bool> ReadDiscPresent(aspi::CommandContext& context, aspi::DeviceLocation location) {
    auto ready = SendForReply(context, location, kTestUnitReady, 0, aspi::kTestUnitReadyLabel);
    if (auto* failure = std::get_if<ReadFailure>(&ready)) {
        if (failure->noMedium) {
            return false;
        }
        return std::move(*failure);
    }
    return true;
}

}  // namespace readers
