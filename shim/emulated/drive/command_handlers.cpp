// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/drive/command_handlers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shim/emulated/drive/sense.h"
#include "wire/mmc_layouts.h"
#include "wire/srb.h"

namespace shim::handlers {
namespace {

// Builds the replies to TEST UNIT READY, INQUIRY and READ TOC from the drive's description alone,
// keeping nothing between calls. A handler either refuses with a sense code and no data or returns
// Good with the whole reply, which EmulatedDrive::Execute later cuts to the allocation length. The
// TOC and CD-TEXT handlers dereference drive.disc unchecked, so their table rows must have
// needsDisc set.
constexpr std::uint8_t kLeadOutTrack = 0xAA;
constexpr std::uint8_t kAdrPosition = 0x10;  // ADR 1: the Q channel gives the position

template <typename Wire>
void Append(std::vector<std::uint8_t>& data, const Wire& wire) {
    // The object goes out as it lies in memory, so Wire must have no padding and its multi-byte
    // fields must already be in wire order.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&wire);
    data.insert(data.end(), bytes, bytes + sizeof(wire));
}

template <std::size_t N>
void CopyField(std::array<std::uint8_t, N>& field, const std::string& text) {
    // Filling first pads short text: with N = 8, five characters are followed by three spaces.
    // Longer text is cut at N, and no terminator is written.
    field.fill(' ');
    std::memcpy(field.data(), text.data(), std::min(N, text.size()));
}

CommandReply Refuse(SenseCode code) {
    return CommandReply{CheckCondition(code), {}};
}

std::array<std::uint8_t, 4> AddressOf(Msf msf, bool inMsf) {
    if (inMsf) {
        return {0, msf.minute, msf.second, msf.frame};
    }
    // Block addresses count from the end of the lead-in, and may be negative before it.
    const auto lba = static_cast<std::uint32_t>(static_cast<std::int32_t>(msf.Frames()) -
                                                static_cast<std::int32_t>(kLeadInFrames));
    // High byte first. One frame before kLeadInFrames is -1, sent as FF FF FF FF.
    return {static_cast<std::uint8_t>(lba >> 24), static_cast<std::uint8_t>(lba >> 16),
            static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba)};
}

}  // namespace

CommandReply TestUnitReady(const DriveDescription& drive, Cdb /*cdb*/) {
    // The row has needsDisc false, since a device of another type is ready without a disc, so the
    // empty tray is caught here.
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
    const bool msf = (cdb[1] & 0x02) != 0;
    const std::uint8_t startTrack = cdb[6];
    const DiscDescription& disc = *drive.disc;
    std::vector<mmc::TocTrackDescriptor> descriptors;
    // Start track 0 takes every track; on a disc with tracks 1 to 3, start 2 takes 2 and 3, and
    // AAh takes none.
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
    // A start beyond the last track is refused, while AAh leaves the list empty on purpose and
    // gets the lead-out alone.
    if (descriptors.empty() && startTrack != kLeadOutTrack) {
        return Refuse(kInvalidField);
    }
    mmc::TocTrackDescriptor leadOut{};
    leadOut.adrControl = static_cast<std::uint8_t>(kAdrPosition | disc.tracks.back().control);
    leadOut.trackNumber = kLeadOutTrack;
    leadOut.address = AddressOf(disc.leadOut, msf);
    descriptors.push_back(leadOut);

    mmc::TocHeader header{};
    // The length leaves out its own two bytes: two tracks and the lead-out give 2 + 3 * 8 = 26.
    header.dataLength.Set(static_cast<std::uint16_t>(2 + descriptors.size() * 8));
    // These describe the whole disc, whatever the start track, so disc.tracks must be non-empty
    // and in track order.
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

CommandReply ReadTocOtherFormat(const DriveDescription& /*drive*/, Cdb /*cdb*/) {
    return Refuse(kInvalidField);
}

}  // namespace shim::handlers
