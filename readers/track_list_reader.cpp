// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/track_list_reader.h"

#include <string>

#include "readers/cdbs.h"
#include "readers/msf.h"
#include "readers/reply_bytes.h"
#include "wire/mmc_layouts.h"
#include "wire/mmc_session_layouts.h"

namespace readers {
namespace {

// The first and last track numbers, which the data length counts before the descriptors.
constexpr std::size_t kTrackNumbersBytes = 2;
// Also bounds the loop below: 99 tracks and the lead-out make 100 descriptors, as many as TocReply
// holds.
constexpr int kMaxTrack = 99;

}  // namespace

// Goes by the header's track range and expects each number at its own place in the table. The
// first mismatch refuses the whole reply, so a returned list has every track from first to last,
// in order, and a lead-out.
ReadResult<TrackList> DecodeTrackList(std::span<const std::uint8_t> reply) {
    const std::optional<mmc::TocHeader> header = ReadWire<mmc::TocHeader>(reply, 0);
    if (!header || header->dataLength.Get() < kTrackNumbersBytes) {
        return Invalid("invalid reply (no descriptors)");
    }
    // Descriptors beyond the drive's count are treated as absent, even where the area has room for
    // them. Tracks 1 to 2 need a length of 2 + 3 * 8 = 26.
    const std::span<const std::uint8_t> counted =
        CutToLength(reply, offsetof(mmc::TocHeader, firstTrack), header->dataLength.Get());
    TrackList list;
    list.firstTrack = header->firstTrack;
    list.lastTrack = header->lastTrack;
    if (list.firstTrack < 1 || list.lastTrack < list.firstTrack || list.lastTrack > kMaxTrack) {
        return Invalid("invalid reply (first track " + std::to_string(list.firstTrack) +
                       ", last track " + std::to_string(list.lastTrack) + ")");
    }
    std::uint32_t previous = 0;
    // Runs one past the last track to take in the lead-out. For tracks 3 to 5, number goes from 3
    // to 6 and k from 0 to 3.
    for (int number = list.firstTrack; number <= list.lastTrack + 1; ++number) {
        const std::size_t k = static_cast<std::size_t>(number - list.firstTrack);
        const auto descriptor = ReadWire<mmc::TocTrackDescriptor>(
            counted, sizeof(mmc::TocHeader) + k * sizeof(mmc::TocTrackDescriptor));
        if (!descriptor) {
            return Invalid("invalid reply (" + std::to_string(k) + " descriptors for tracks " +
                           std::to_string(list.firstTrack) + " to " +
                           std::to_string(list.lastTrack) + " and the lead-out)");
        }
        const bool leadOut = number > list.lastTrack;
        const int expected = leadOut ? mmc::kLeadOutTrackNumber : number;
        // Also catches a transfer cut short in a zeroed area: the length may count those
        // descriptors, but their track number is 0.
        if (descriptor->trackNumber != expected) {
            return Invalid("invalid reply (descriptor " + std::to_string(k) + " is for track " +
                           std::to_string(descriptor->trackNumber) + ", not " +
                           std::to_string(expected) + ")");
        }
        const auto& address = descriptor->address;
        const std::optional<std::uint32_t> start = FramesOf(address[1], address[2], address[3]);
        // Equal addresses pass, but a step backwards does not, so the next start minus this one
        // never wraps below zero. The test of start must stay ahead of its dereference.
        if (address[0] != 0 || !start || *start < previous) {
            return Invalid("invalid reply (address of descriptor " + std::to_string(k) + ")");
        }
        previous = *start;
        if (leadOut) {
            list.leadOut = *start;
        } else {
            // The mask drops the ADR bits that share the byte with control.
            list.tracks.push_back(
                TocTrack{number, *start,
                         static_cast<std::uint8_t>(descriptor->adrControl & mmc::kControlMask)});
        }
    }
    return list;
}

ReadResult<TrackList> ReadTrackList(aspi::CommandContext& context, aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadTocMsfFormat0, sizeof(TocReply),
                         "ReadTOC: error in IO", DecodeTrackList);
}

}  // namespace readers
