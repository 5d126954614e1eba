// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/command_reply.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/low_memory.h"
#include "wire/scsi_sense.h"
#include "wire/srb.h"

namespace readers {
namespace {

// Sends one command with a reply area of its own and gives back the bytes that arrived or a
// failure sorted by cause. SendForReply places the command block and the reply in one low-memory
// allocation and copies the reply out, so the result never points into that memory.
// IsTransportFailure tells adapter and bus errors from an answer of the drive.
bool IsTransportFailure(const aspi::CommandOutcome& outcome) {
    // A check condition comes from the drive itself, so the command reached it, whatever the host
    // adapter status says.
    if (outcome.targStat == aspi::STATUS_CHKCOND) {
        return false;
    }
    switch (outcome.haStat) {
        case aspi::HASTAT_DO_DU:
        case aspi::HASTAT_BUS_FREE:
        case aspi::HASTAT_PHASE_ERR:
        case aspi::HASTAT_PARITY_ERROR:
        case aspi::HASTAT_KERNEL_IO_ERROR:
            return true;
        default:
            return false;
    }
}

}  // namespace

ReadResult<std::vector<std::uint8_t>> SendForReply(aspi::CommandContext& context,
                                                   aspi::DeviceLocation location,
                                                   std::span<const std::uint8_t> cdb,
                                                   std::size_t replyBytes,
                                                   const aspi::CommandLabel& label) {
    auto allocated = platform::LowMemory::Allocate(sizeof(aspi::SRB_ExecSCSICmd) + replyBytes);
    if (auto* problem = std::get_if<std::string>(&allocated)) {
        return ReadFailure{std::move(*problem)};
    }
    const auto memory = std::get<std::shared_ptr<platform::LowMemory>>(std::move(allocated));
    const std::span<std::byte> bytes = memory->Bytes();
    auto* block = new (bytes.data()) aspi::SRB_ExecSCSICmd{};
    const std::span<std::byte> reply = bytes.subspan(sizeof(aspi::SRB_ExecSCSICmd), replyBytes);

    const aspi::CommandOutcome outcome =
        aspi::ExecuteCommand(context, location, cdb, aspi::CommandSlot{*block, memory}, reply,
                             aspi::CompletionMode::EventNotified, label);
    if (!outcome.Succeeded()) {
        // The sense key has a meaning only with a check condition, so both are tested.
        const bool refused =
            outcome.targStat == aspi::STATUS_CHKCOND &&
            (outcome.senseKey & scsi::kSenseKeyMask) == scsi::kSenseKeyIllegalRequest;
        ReadFailure failure{aspi::FormatOutcomeValues(outcome), refused,
                            IsTransportFailure(outcome)};
        // Not ready alone is not enough, since a drive still spinning up reports it too; the
        // additional sense code must name the missing medium.
        failure.noMedium = outcome.targStat == aspi::STATUS_CHKCOND &&
                           (outcome.senseKey & scsi::kSenseKeyMask) == scsi::kSenseKeyNotReady &&
                           outcome.senseCode == scsi::kAscMediumNotPresent;
        return failure;
    }
    const std::span<const std::byte> arrived =
        aspi::ArrivedBytes(std::span<const std::byte>(reply), outcome);
    // Sized by the bytes that arrived, not by `replyBytes`, so a decoder can detect a short reply
    // from its length.
    std::vector<std::uint8_t> copy(arrived.size());
    std::transform(arrived.begin(), arrived.end(), copy.begin(),
                   [](std::byte b) { return std::to_integer<std::uint8_t>(b); });
    return copy;
}

}  // namespace readers
