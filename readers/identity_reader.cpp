// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/identity_reader.h"

#include <span>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"

namespace readers {

// Sends INQUIRY in two ways that share DecodeInquiry. ReadIdentity uses the caller's slot and
// reply area and always gives an Identity, with `read` false after a failed command; ReadInquiry
// goes through SendAndDecode and gives a ReadFailure instead.
Identity ReadIdentity(aspi::CommandContext& context, aspi::DeviceLocation location,
                      const aspi::CommandSlot& slot, InquiryReply& reply) {
    const aspi::CommandOutcome outcome = aspi::ExecuteCommand(
        context, location, kInquiry, slot, std::as_writable_bytes(std::span(&reply, 1)),
        aspi::CompletionMode::Polled, aspi::kInquiryLabel);
    return DecodeIdentity(reply, outcome);
}

ReadResult<InquiryData> ReadInquiry(aspi::CommandContext& context, aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kInquiry, sizeof(InquiryReply), aspi::kInquiryLabel,
                         [](std::span<const std::uint8_t> reply) -> ReadResult<InquiryData> {
                             InquiryData data = DecodeInquiry(reply);
                             // DecodeInquiry only records a cut-short reply next to the fields;
                             // here that record replaces the data as the result.
                             if (data.cutShort) {
                                 return *data.cutShort;
                             }
                             return data;
                         });
}

}  // namespace readers
