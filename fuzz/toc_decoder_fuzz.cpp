// SPDX-License-Identifier: GPL-3.0-or-later
// READ TOC replies and outcomes of any shape: the line is the error text, the invalid-reply text
// when the track numbers or the data length do not hold the descriptors or a descriptor's track
// number breaks the order first ... last, AAh, or exactly one frame number per track and the
// lead-out, each within what three bytes of MSF can give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/decoder_input.h"
#include "readers/replies.h"
#include "readers/toc_decoder.h"

namespace {

constexpr unsigned long kLargestFrame = (255UL * 60 + 255) * 75 + 255;

void CheckFrameList(std::string_view line, int descriptorCount) {
    int numbers = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        fuzz::Require(line[at] == ' ');
        const std::size_t end = line.find(' ', at + 1);
        const std::string_view digits = line.substr(at + 1, end - at - 1);
        fuzz::Require(!digits.empty() && digits.size() <= 7 &&
                      digits.find_first_not_of("0123456789") == std::string_view::npos);
        fuzz::Require(std::stoul(std::string(digits)) <= kLargestFrame);
        ++numbers;
        at = end == std::string_view::npos ? line.size() : end;
    }
    fuzz::Require(numbers == descriptorCount);
}

// The first descriptor whose track number is not the one the order asks for, if any.
int FirstOutOfOrder(const readers::TocReply& reply, int descriptorCount) {
    for (int k = 0; k < descriptorCount; ++k) {
        const int expected = k + 1 < descriptorCount ? reply.header.firstTrack + k : 0xAA;
        if (reply.descriptors[static_cast<std::size_t>(k)].trackNumber != expected) {
            return k;
        }
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::DecoderInput input = fuzz::SplitDecoderInput(data, size);
    const auto reply = fuzz::ReplyFrom<readers::TocReply>(input.reply);
    const std::string line = readers::DecodeTocLine(reply, input.outcome);

    const int descriptorCount = reply.header.lastTrack - reply.header.firstTrack + 2;
    // What the data length says the drive wrote after the two track numbers.
    const int dataLength = reply.header.dataLength.Get();
    const int delivered =
        dataLength < 2 ? -1 : (dataLength - 2) / static_cast<int>(sizeof(mmc::TocTrackDescriptor));
    if (!input.outcome.Succeeded()) {
        fuzz::Require(line.starts_with("error in IO, CmdStatus="));
    } else if (delivered < 0) {
        fuzz::Require(line == "invalid reply (no descriptors)");
    } else if (reply.header.lastTrack < reply.header.firstTrack ||
               descriptorCount > static_cast<int>(readers::kTrackDescriptorCount) ||
               descriptorCount > delivered) {
        fuzz::Require(line.starts_with("invalid reply (first track "));
    } else if (const int k = FirstOutOfOrder(reply, descriptorCount); k >= 0) {
        fuzz::Require(
            line == "invalid reply (descriptor " + std::to_string(k) + " has track number " +
                        std::to_string(reply.descriptors[static_cast<std::size_t>(k)].trackNumber) +
                        ")");
    } else {
        CheckFrameList(line, descriptorCount);
    }
    return 0;
}
