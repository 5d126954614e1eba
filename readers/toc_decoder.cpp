// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/toc_decoder.h"

#include <cstddef>
#include <cstdint>

#include "readers/reply_bytes.h"
#include "wire/mmc_session_layouts.h"
#include "wire/msf.h"

namespace readers {
namespace {

// The data length counts the bytes after itself: the two track numbers, then the descriptors.
constexpr std::size_t kLengthEnd = offsetof(mmc::TocHeader, firstTrack);
// This comes to 4 - 2 = 2 bytes.
constexpr std::size_t kTrackNumbersBytes = sizeof(mmc::TocHeader) - kLengthEnd;

}  // namespace

ReadResult<TocDescriptors> DecodeTocDescriptors(std::span<const std::uint8_t> reply) {
    // With a length end of 0, CutShort simply asks for the 4 header bytes, so value() below has
    // them. Three bytes are refused as 3 of 4.
    if (auto cut = CutShort(reply, 0, sizeof(mmc::TocHeader), sizeof(TocReply))) {
        return *cut;
    }
    const mmc::TocHeader header = ReadWire<mmc::TocHeader>(reply, 0).value();
    const std::size_t dataLength = header.dataLength.Get();
    // This also guards the subtraction below: a data length of 0 would cut the reply to 2 bytes,
    // and 2 - 4 wraps round in an unsigned type.
    if (dataLength < kTrackNumbersBytes) {
        return Invalid("invalid reply (no descriptors)");
    }
    // The second check has to wait until the length is known. A data length of 34 with 30 bytes
    // arrived is refused as 30 of 36.
    if (auto cut = CutShort(reply, kLengthEnd, dataLength, sizeof(TocReply))) {
        return *cut;
    }
    const std::span<const std::uint8_t> counted = CutToLength(reply, kLengthEnd, dataLength);
    // Rounds down, so a partial descriptor does not count: 36 counted bytes give (36 - 4) / 8 = 4.
    const std::size_t delivered =
        (counted.size() - sizeof(mmc::TocHeader)) / sizeof(mmc::TocTrackDescriptor);
    TocDescriptors toc;
    toc.firstTrack = header.firstTrack;
    toc.lastTrack = header.lastTrack;
    // The tracks from first to last, then the lead-out.
    const int descriptorCount = toc.lastTrack - toc.firstTrack + 2;
    // Tracks 5 to 3 would give a count of 0 and pass the other two tests, so the order is tested
    // by itself. Tracks 0 to 99 need 101 descriptors and are refused. Descriptors delivered beyond
    // the count are ignored.
    if (toc.lastTrack < toc.firstTrack ||
        descriptorCount > static_cast<int>(kTrackDescriptorCount) ||
        static_cast<std::size_t>(descriptorCount) > delivered) {
        return Invalid("invalid reply (first track " + std::to_string(toc.firstTrack) +
                       ", last track " + std::to_string(toc.lastTrack) + ")");
    }
    for (int k = 0; k < descriptorCount; ++k) {
        const mmc::TocTrackDescriptor descriptor =
            ReadWire<mmc::TocTrackDescriptor>(
                counted, sizeof(mmc::TocHeader) +
                             static_cast<std::size_t>(k) * sizeof(mmc::TocTrackDescriptor))
                .value();
        // For tracks 1 to 3 the numbers must be 1, 2, 3 and AAh.
        const int expected =
            k == descriptorCount - 1 ? mmc::kLeadOutTrackNumber : toc.firstTrack + k;
        if (descriptor.trackNumber != expected) {
            return Invalid("invalid reply (descriptor " + std::to_string(k) + " has track number " +
                           std::to_string(descriptor.trackNumber) + ")");
        }
        toc.descriptors.push_back(descriptor);
    }
    return toc;
}

std::string DecodeTocLine(const TocReply& reply, const aspi::CommandOutcome& outcome) {
    return DecodeToc(reply, outcome).line;
}

TocDecoding DecodeToc(const TocReply& reply, const aspi::CommandOutcome& outcome) {
    // After a failed command the reply area is not looked at.
    if (!outcome.Succeeded()) {
        return {"error in IO, " + aspi::FormatOutcomeValues(outcome), false};
    }
    // Only the bytes that arrived are decoded, so the rest of the area cannot pass for
    // descriptors.
    const auto arrived = aspi::ArrivedBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(&reply), sizeof reply), outcome);
    const ReadResult<TocDescriptors> decoded = DecodeTocDescriptors(arrived);
    if (const auto* failure = std::get_if<ReadFailure>(&decoded)) {
        return {failure->text, false};
    }
    // Deliberately any value: the bytes are plain binary, and the window shows what they say.
    std::string line;
    for (const mmc::TocTrackDescriptor& descriptor :
         std::get<TocDescriptors>(decoded).descriptors) {
        const auto& address = descriptor.address;
        // Byte 0 of the address is reserved and left out. Each number brings its own leading
        // space, so the line starts with one.
        line += ' ' + std::to_string(mmc::Msf{address[1], address[2], address[3]}.Frames());
    }
    return {line, true};
}

}  // namespace readers
