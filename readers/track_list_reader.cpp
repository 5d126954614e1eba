// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/track_list_reader.h"

#include <string>
#include <utility>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"
#include "readers/toc_decoder.h"
#include "wire/mmc_layouts.h"
#include "wire/mmc_session_layouts.h"
#include "wire/msf.h"

namespace readers {
namespace {

// Builds the track list from a format 0 TOC: DecodeTocDescriptors settles lengths and track order,
// and the stricter checks on range, reserved bytes and addresses follow here.
constexpr int kMaxTrack = 99;

}  // namespace

ReadResult<TrackList> DecodeTrackList(std::span<const std::uint8_t> reply) {
    ReadResult<TocDescriptors> decoded = DecodeTocDescriptors(reply);
    if (auto* failure = std::get_if<ReadFailure>(&decoded)) {
        return std::move(*failure);
    }
    const TocDescriptors& toc = std::get<TocDescriptors>(decoded);
    TrackList list;
    list.firstTrack = toc.firstTrack;
    list.lastTrack = toc.lastTrack;
    // The shared decoder has already refused last below first, but it lets tracks 0 to 98 through,
    // which end here.
    if (list.firstTrack < 1 || list.lastTrack > kMaxTrack) {
        return Invalid("invalid reply (first track " + std::to_string(list.firstTrack) +
                       ", last track " + std::to_string(list.lastTrack) + ")");
    }
    std::uint32_t previous = 0;
    for (std::size_t k = 0; k < toc.descriptors.size(); ++k) {
        const mmc::TocTrackDescriptor& descriptor = toc.descriptors[k];
        const auto& address = descriptor.address;
        // In MSF form the address's first byte is reserved; minute, second and frame follow it.
        if (descriptor.reserved1 != 0 || descriptor.reserved2 != 0 || address[0] != 0) {
            return Invalid("invalid reply (reserved byte set in descriptor " + std::to_string(k) +
                           ")");
        }
        const mmc::Msf msf{address[1], address[2], address[3]};
        const std::optional<std::uint32_t> start = msf.CheckedFrames();
        if (!start) {
            return Invalid("invalid reply (descriptor " + std::to_string(k) + " at " +
                           mmc::MsfText(msf) + ")");
        }
        // Equal starts are allowed. As previous begins at 0, descriptor 0 cannot fail this test,
        // so k - 1 does not wrap.
        if (*start < previous) {
            return Invalid("invalid reply (descriptor " + std::to_string(k) +
                           " starts before descriptor " + std::to_string(k - 1) + ")");
        }
        previous = *start;
        // The shared decoder made sure that the last descriptor is the lead-out, so it goes into
        // its own field and not among the tracks.
        if (k + 1 == toc.descriptors.size()) {
            list.leadOut = *start;
        } else {
            // The mask drops the ADR and keeps the control bits: 14h gives 4.
            list.tracks.push_back(TrackListEntry{
                descriptor.trackNumber, *start,
                static_cast<std::uint8_t>(descriptor.adrControl & mmc::kControlMask)});
        }
    }
    return list;
}

// The plain TOC is the format asked for here, so the decoder goes in without UnlessPlainToc.
ReadResult<TrackList> ReadTrackList(aspi::CommandContext& context, aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadTocMsfFormat0, sizeof(TocReply),
                         aspi::kReadTocLabel, DecodeTrackList);
}

}  // namespace readers
