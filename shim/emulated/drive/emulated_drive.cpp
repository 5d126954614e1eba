// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/drive/emulated_drive.h"

#include <algorithm>
#include <cstring>

#include "shim/emulated/drive/command_table.h"
#include "shim/emulated/drive/sense.h"
#include "wire/mmc_layouts.h"
#include "wire/scsi_sense.h"

namespace shim {
namespace {

constexpr std::uint8_t kTocFormatToc = 0x00;
constexpr std::uint8_t kTocFormatCdText = 0x05;
constexpr std::uint8_t kLeadOutTrack = 0xAA;
constexpr std::uint8_t kAdrPosition = 0x10;  // ADR 1: the Q channel gives the position

constexpr SenseCode kInvalidOperationCode{scsi::kSenseKeyIllegalRequest,
                                          scsi::kAscInvalidOperationCode, 0};
constexpr SenseCode kInvalidField{scsi::kSenseKeyIllegalRequest, scsi::kAscInvalidFieldInCdb, 0};
constexpr SenseCode kMediumNotPresent{scsi::kSenseKeyNotReady, scsi::kAscMediumNotPresent, 0};
constexpr SenseCode kMediumMayHaveChanged{scsi::kSenseKeyUnitAttention,
                                          scsi::kAscMediumMayHaveChanged, 0};
constexpr SenseCode kBecomingReady{scsi::kSenseKeyNotReady, scsi::kAscNotReady,
                                   scsi::kAscqBecomingReady};

template <typename Wire>
void Append(std::vector<std::uint8_t>& data, const Wire& wire) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&wire);
    data.insert(data.end(), bytes, bytes + sizeof(wire));
}

template <std::size_t N>
void CopyField(std::array<std::uint8_t, N>& field, const std::string& text) {
    field.fill(' ');
    std::memcpy(field.data(), text.data(), std::min(N, text.size()));
}

DriveAnswer Refuse(SenseCode code, std::optional<DriveCommand> command = std::nullopt) {
    return DriveAnswer{CheckCondition(code), {}, command};
}

std::array<std::uint8_t, 4> AddressOf(Msf msf, bool inMsf) {
    if (inMsf) {
        return {0, msf.minute, msf.second, msf.frame};
    }
    // Block addresses count from the end of the lead-in, and may be negative before it.
    const auto lba = static_cast<std::uint32_t>(static_cast<std::int32_t>(msf.Frames()) -
                                                static_cast<std::int32_t>(kLeadInFrames));
    return {static_cast<std::uint8_t>(lba >> 24), static_cast<std::uint8_t>(lba >> 16),
            static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba)};
}

}  // namespace

EmulatedDrive::EmulatedDrive(DriveDescription description, std::string where, std::ostream& notices)
    : m_description(std::move(description)),
      m_where(std::move(where)),
      m_notices(notices),
      m_unitAttentionPending(m_description.unitAttentionOnLoad) {}

std::optional<SenseCode> EmulatedDrive::StartingUp(std::chrono::milliseconds sinceLoad) {
    // The unit attention goes to one command only, whichever thread asks.
    if (m_unitAttentionPending.exchange(false)) {
        return kMediumMayHaveChanged;
    }
    if (sinceLoad < m_description.becomingReady) {
        return kBecomingReady;
    }
    return std::nullopt;
}

DriveAnswer EmulatedDrive::Execute(std::span<const std::uint8_t> cdb,
                                   std::span<const std::uint8_t> cdbArea,
                                   std::chrono::milliseconds sinceLoad) {
    const CommandShape* shape = cdb.empty() ? nullptr : FindCommand(cdb[0]);
    if (shape == nullptr) {
        return Refuse(kInvalidOperationCode);
    }
    // INQUIRY answers at once, as on a real drive, and leaves a unit attention pending.
    if (shape->command != KnownCommand::kInquiry) {
        if (const std::optional<SenseCode> starting = StartingUp(sinceLoad)) {
            return Refuse(*starting);
        }
    }
    if (m_description.strict) {
        if (const auto stray = FindStrayBits(*shape, cdb, cdbArea)) {
            // One notice per drive: a caller with a stray bit sends it on every command.
            if (!m_strayBitsReported.exchange(true)) {
                m_notices << "ASPIshim: " << m_where << ": strict mode refuses " << *stray
                          << " (ILLEGAL REQUEST, INVALID FIELD IN CDB)\n";
            }
            return Refuse(kInvalidField);
        }
    }
    // The drive reads its CDB from the request block's area, zeros past what was sent.
    std::array<std::uint8_t, 16> full{};
    std::copy_n(cdb.begin(), std::min(cdb.size(), full.size()), full.begin());
    DriveAnswer answer = Emulate(shape->command, full);
    ApplyBehaviour(answer);
    if (shape->allocationLengthAt != 0) {
        // A drive never sends more than the CDB allows, whatever it has.
        const std::size_t allowed =
            full[shape->allocationLengthAt] << 8 | full[shape->allocationLengthAt + 1];
        answer.data.resize(std::min(answer.data.size(), allowed));
    }
    return answer;
}

DriveAnswer EmulatedDrive::Emulate(KnownCommand command,
                                   std::span<const std::uint8_t, 16> cdb) const {
    switch (command) {
        case KnownCommand::kTestUnitReady:
            if (m_description.deviceType == aspi::DTYPE_CDROM && !m_description.disc) {
                return Refuse(kMediumNotPresent);
            }
            return DriveAnswer{Good(), {}, std::nullopt};
        case KnownCommand::kInquiry:
            return Inquiry(cdb);
        case KnownCommand::kReadToc:
            return ReadToc(cdb);
    }
    return Refuse(kInvalidOperationCode);
}

DriveAnswer EmulatedDrive::Inquiry(std::span<const std::uint8_t, 16> cdb) const {
    const bool vitalProductData = (cdb[1] & 0x01) != 0;
    if (vitalProductData || cdb[2] != 0) {
        // No vital product data pages; a page code without EVPD is invalid anyway.
        return Refuse(kInvalidField, DriveCommand::kInquiry);
    }
    mmc::StandardInquiry inquiry{};
    inquiry.peripheral = m_description.deviceType;
    inquiry.removable = m_description.removable;
    inquiry.version = 0x00;  // ATAPI drives claim no SCSI standard
    inquiry.responseFormat = 0x02;
    inquiry.additionalLength = sizeof(mmc::StandardInquiry) - 5;
    CopyField(inquiry.vendor, m_description.vendor);
    CopyField(inquiry.product, m_description.product);
    CopyField(inquiry.revision, m_description.revision);
    DriveAnswer answer{Good(), {}, DriveCommand::kInquiry};
    Append(answer.data, inquiry);
    return answer;
}

DriveAnswer EmulatedDrive::ReadToc(std::span<const std::uint8_t, 16> cdb) const {
    if (m_description.deviceType != aspi::DTYPE_CDROM) {
        return Refuse(kInvalidOperationCode);
    }
    const std::uint8_t format = cdb[2] & 0x0F;
    const std::optional<DriveCommand> command =
        format == kTocFormatToc      ? std::optional(DriveCommand::kReadToc)
        : format == kTocFormatCdText ? std::optional(DriveCommand::kReadCdText)
                                     : std::nullopt;
    if (!m_description.disc) {
        return Refuse(kMediumNotPresent, command);
    }
    DriveAnswer answer;
    if (format == kTocFormatToc) {
        answer = TableOfContents((cdb[1] & 0x02) != 0, cdb[6]);
    } else if (format == kTocFormatCdText && !m_description.disc->cdTextReply.empty()) {
        answer = DriveAnswer{Good(), m_description.disc->cdTextReply, command};
    } else {
        // Other formats are not emulated, and a disc without CD-TEXT has no format 5.
        return Refuse(kInvalidField, command);
    }
    answer.command = command;
    return answer;
}

DriveAnswer EmulatedDrive::TableOfContents(bool msf, std::uint8_t startTrack) const {
    const DiscDescription& disc = *m_description.disc;
    std::vector<mmc::TocTrackDescriptor> descriptors;
    for (const TocTrack& track : disc.tracks) {
        if (startTrack == kLeadOutTrack || track.number < startTrack) {
            continue;
        }
        mmc::TocTrackDescriptor descriptor{};
        descriptor.adrControl = static_cast<std::uint8_t>(kAdrPosition | track.control);
        descriptor.trackNumber = track.number;
        descriptor.address = AddressOf(track.start, msf);
        descriptors.push_back(descriptor);
    }
    if (descriptors.empty() && startTrack != kLeadOutTrack) {
        return Refuse(kInvalidField, DriveCommand::kReadToc);
    }
    mmc::TocTrackDescriptor leadOut{};
    leadOut.adrControl = static_cast<std::uint8_t>(kAdrPosition | disc.tracks.back().control);
    leadOut.trackNumber = kLeadOutTrack;
    leadOut.address = AddressOf(disc.leadOut, msf);
    descriptors.push_back(leadOut);

    mmc::TocHeader header{};
    header.dataLength.Set(static_cast<std::uint16_t>(2 + descriptors.size() * 8));
    header.firstTrack = disc.tracks.front().number;
    header.lastTrack = disc.tracks.back().number;
    DriveAnswer answer{Good(), {}, DriveCommand::kReadToc};
    Append(answer.data, header);
    for (const mmc::TocTrackDescriptor& descriptor : descriptors) {
        Append(answer.data, descriptor);
    }
    return answer;
}

void EmulatedDrive::ApplyBehaviour(DriveAnswer& answer) const {
    if (!answer.command) {
        return;
    }
    const CommandBehaviour& behaviour =
        m_description.behaviour[static_cast<std::size_t>(*answer.command)];
    if (behaviour.reply) {
        answer.result = Good();
        answer.data = *behaviour.reply;
    }
    if (behaviour.failure) {
        const CommandFailure& failure = *behaviour.failure;
        answer.result = Failure(failure.status, failure.haStat, failure.targStat, failure.sense);
        if (!behaviour.replyLengthBytes) {
            answer.data.clear();
        }
    }
    if (behaviour.replyLengthBytes) {
        answer.data.resize(std::min<std::size_t>(answer.data.size(), *behaviour.replyLengthBytes));
    }
    answer.result.signalEvent = behaviour.signalEvent;
}

}  // namespace shim
