// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/cdtext_reader.h"

#include <span>

#include "readers/cdbs.h"

namespace readers {

// Fills the caller's `reply` through a polled command and leaves a failed outcome to DecodeCdText,
// which then ignores `reply` and gives its fixed failure text instead of a listing.
std::string ReadCdText(aspi::CommandContext& context, aspi::DeviceLocation location,
                       const aspi::CommandSlot& slot, CdTextReply& reply) {
    const aspi::CommandOutcome outcome = aspi::ExecuteCommand(
        context, location, kReadTocMsfFormat5, slot, std::as_writable_bytes(std::span(&reply, 1)),
        aspi::CompletionMode::Polled, "CD-Text: error in IO");
    return DecodeCdText(reply, outcome, context.trace);
}

}  // namespace readers
