// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/drive/command_handlers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shim/emulated/drive/reply_building.h"
#include "wire/mmc_layouts.h"
#include "wire/opcodes.h"
#include "wire/srb.h"

namespace shim::handlers {
namespace {

template <std::size_t N>
void CopyField(std::array<std::uint8_t, N>& field, const std::string& text) {
    field.fill(' ');
    std::memcpy(field.data(), text.data(), std::min(N, text.size()));
}

}  // namespace

CommandReply TestUnitReady(const DriveDescription& drive, Cdb /*cdb*/) {
    if (drive.deviceType == aspi::DTYPE_CDROM && !drive.disc) {
        return Refuse(kMediumNotPresent);
    }
    return CommandReply{Good(), {}};
}

CommandReply Inquiry(const DriveDescription& drive, Cdb cdb) {
    const bool vitalProductData = (cdb[1] & 0x01) != 0;
    if (vitalProductData || cdb[2] != 0) {
        // No vital product data pages; a page code without EVPD is invalid anyway.
        return Refuse(kInvalidField);
    }
    mmc::StandardInquiry inquiry{};
    inquiry.peripheral = drive.deviceType;
    inquiry.removable = drive.removable;
    inquiry.version = 0x00;  // ATAPI drives claim no SCSI standard
    inquiry.responseFormat = 0x02;
    inquiry.additionalLength = sizeof(mmc::StandardInquiry) - 5;
    CopyField(inquiry.vendor, drive.vendor);
    CopyField(inquiry.product, drive.product);
    CopyField(inquiry.revision, drive.revision);
    CommandReply reply{Good(), {}};
    Append(reply.data, inquiry);
    return reply;
}

CommandReply ReadTocFormatToc(const DriveDescription& drive, Cdb cdb) {
    const bool msf = (cdb[1] & mmc::kReadTocMsfBit) != 0;
    const std::uint8_t startTrack = cdb[6];
    const DiscDescription& disc = *drive.disc;
    std::vector<mmc::TocTrackDescriptor> descriptors;
    for (const TocTrack& track : disc.tracks) {
        if (startTrack == mmc::kLeadOutTrackNumber || track.number < startTrack) {
            continue;
        }
        mmc::TocTrackDescriptor descriptor{};
        descriptor.adrControl = AdrControl(mmc::kAdrPosition, track.control);
        descriptor.trackNumber = track.number;
        descriptor.address = AddressOf(track.start, msf);
        descriptors.push_back(descriptor);
    }
    if (descriptors.empty() && startTrack != mmc::kLeadOutTrackNumber) {
        return Refuse(kInvalidField);
    }
    mmc::TocTrackDescriptor leadOut{};
    leadOut.adrControl = AdrControl(mmc::kAdrPosition, disc.tracks.back().control);
    leadOut.trackNumber = mmc::kLeadOutTrackNumber;
    leadOut.address = AddressOf(disc.leadOut, msf);
    descriptors.push_back(leadOut);

    mmc::TocHeader header{};
    header.dataLength.Set(static_cast<std::uint16_t>(2 + descriptors.size() * 8));
    header.firstTrack = disc.tracks.front().number;
    header.lastTrack = disc.tracks.back().number;
    CommandReply reply{Good(), {}};
    Append(reply.data, header);
    for (const mmc::TocTrackDescriptor& descriptor : descriptors) {
        Append(reply.data, descriptor);
    }
    return reply;
}

CommandReply ReadTocFormatCdText(const DriveDescription& drive, Cdb /*cdb*/) {
    if (drive.disc->cdTextReply.empty()) {
        // A disc without CD-TEXT has no format 5.
        return Refuse(kInvalidField);
    }
    return CommandReply{Good(), drive.disc->cdTextReply};
}

CommandReply OtherFormat(const DriveDescription& /*drive*/, Cdb /*cdb*/) {
    return Refuse(kInvalidField);
}

}  // namespace shim::handlers
