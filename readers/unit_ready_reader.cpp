// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/unit_ready_reader.h"

#include <variant>

#include "readers/cdbs.h"
#include "readers/command_labels.h"

namespace readers {

ReadResult<bool> ReadDiscPresent(aspi::CommandContext& context, aspi::DeviceLocation location) {
    auto ready =
        SendForReply(context, location, kTestUnitReady, 0, kTestUnitReadyLabel.failureText);
    if (auto* failure = std::get_if<ReadFailure>(&ready)) {
        if (failure->noMedium) {
            return false;
        }
        return std::move(*failure);
    }
    return true;
}

}  // namespace readers
