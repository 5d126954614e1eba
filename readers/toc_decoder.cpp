// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/toc_decoder.h"

#include <cstddef>
#include <cstdint>

namespace readers {
namespace {

constexpr std::uint32_t kSecondsPerMinute = 60;
constexpr std::uint32_t kFramesPerSecond = 75;
// The first and last track numbers, which the data length counts before the descriptors.
constexpr std::size_t kTrackNumbersBytes = 2;
constexpr std::uint8_t kLeadOutTrack = 0xAA;

// Minute, second and frame are plain binary in MSF form, not BCD.
[[nodiscard]] std::uint32_t FrameOf(const TrackDescriptor& descriptor) {
    return (descriptor.minute * kSecondsPerMinute + descriptor.second) * kFramesPerSecond +
           descriptor.frame;
}

}  // namespace

std::string DecodeTocLine(const TocReply& reply, const aspi::CommandOutcome& outcome) {
    return DecodeToc(reply, outcome).line;
}

TocDecoding DecodeToc(const TocReply& reply, const aspi::CommandOutcome& outcome) {
    if (!outcome.Succeeded()) {
        return {"error in IO, " + aspi::FormatOutcomeValues(outcome), false};
    }
    // The data length counts the bytes after itself: the two track numbers, then the
    // descriptors the drive wrote. Nothing beyond it is read.
    const std::size_t dataLength = reply.dataLength.Get();
    if (dataLength < kTrackNumbersBytes) {
        return {"invalid reply (no descriptors)", false};
    }
    const std::size_t delivered = (dataLength - kTrackNumbersBytes) / sizeof(TrackDescriptor);
    const int first = reply.firstTrack;
    const int last = reply.lastTrack;
    // The tracks from first to last, then the lead-out.
    const int descriptorCount = last - first + 2;
    if (last < first || descriptorCount > static_cast<int>(kTrackDescriptorCount) ||
        static_cast<std::size_t>(descriptorCount) > delivered) {
        return {"invalid reply (first track " + std::to_string(first) + ", last track " +
                    std::to_string(last) + ")",
                false};
    }
    // A transfer cut short leaves zeroed descriptors that the data length still counts: only
    // track numbers first, first + 1 ... last, then the lead-out's, are the drive's.
    std::string line;
    for (int k = 0; k < descriptorCount; ++k) {
        const TrackDescriptor& descriptor = reply.descriptors[static_cast<std::size_t>(k)];
        const int expected = k == descriptorCount - 1 ? kLeadOutTrack : first + k;
        if (descriptor.trackNumber != expected) {
            return {"invalid reply (descriptor " + std::to_string(k) + " has track number " +
                        std::to_string(descriptor.trackNumber) + ")",
                    false};
        }
        line += ' ' + std::to_string(FrameOf(descriptor));
    }
    return {line, true};
}

}  // namespace readers
