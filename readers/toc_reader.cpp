// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/toc_reader.h"

#include <span>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"

namespace readers {

// Sends READ TOC format 0 in MSF form with the caller's slot and reply area, then hands that same
// area and the command's outcome to DecodeToc for the line.
TocDecoding ReadToc(aspi::CommandContext& context, aspi::DeviceLocation location,
                    const aspi::CommandSlot& slot, TocReply& reply) {
    const aspi::CommandOutcome outcome = aspi::ExecuteCommand(
        context, location, kReadTocMsfFormat0, slot, std::as_writable_bytes(std::span(&reply, 1)),
        aspi::CompletionMode::EventNotified, aspi::kReadTocLabel);
    return DecodeToc(reply, outcome);
}

}  // namespace readers
