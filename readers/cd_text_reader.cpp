// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/cd_text_reader.h"

#include <span>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"
#include "wire/scsi_sense.h"

namespace readers {

CdTextReading ReadCdText(aspi::CommandContext& context, aspi::DeviceLocation location,
                         const aspi::CommandSlot& slot, CdTextReply& reply) {
    // The command fills `reply` through this byte view, so it has to run before DecodeCdText reads
    // the packs.
    const aspi::CommandOutcome outcome = aspi::ExecuteCommand(
        context, location, kReadTocMsfFormat5, slot, std::as_writable_bytes(std::span(&reply, 1)),
        aspi::CompletionMode::Polled, aspi::kReadCdTextLabel);
    // The sense key counts only together with a check condition, and is masked before the
    // comparison.
    const bool refused = outcome.targStat == aspi::STATUS_CHKCOND &&
                         (outcome.senseKey & scsi::kSenseKeyMask) == scsi::kSenseKeyIllegalRequest;
    // A refused and a failed command give the same listing; only `read` tells them apart.
    return {DecodeCdText(reply, outcome, context.trace), outcome.Succeeded() || refused};
}

}  // namespace readers
