// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/plain_toc_answer.h"

#include "readers/reply_bytes.h"
#include "wire/mmc_layouts.h"
#include "wire/mmc_session_layouts.h"

namespace readers {
namespace {

// Recognises a format 0 READ TOC reply by structure alone: the header's track range, a data length
// that matches that range exactly, and the number and reserved bytes of each descriptor that fits.
constexpr int kMaxTrack = 99;
constexpr std::size_t kTrackNumbersBytes = 2;

}  // namespace

bool IsPlainToc(std::span<const std::uint8_t> reply) {
    const auto header = ReadWire<mmc::TocHeader>(reply, 0);
    if (!header || header->firstTrack < 1 || header->firstTrack > header->lastTrack ||
        header->lastTrack > kMaxTrack) {
        return false;
    }
    const std::size_t entries = header->lastTrack - header->firstTrack + 2;
    // The length must match even where the area holds less. Tracks 1 to 3 make 4 entries with the
    // lead-out, so it must be 2 + 4 * 8 = 34.
    if (header->dataLength.Get() !=
        kTrackNumbersBytes + entries * sizeof(mmc::TocTrackDescriptor)) {
        return false;
    }
    // A small reply area holds only the first descriptors: those must fit.
    std::size_t k = 0;
    for (; k < entries; ++k) {
        const auto entry = ReadWire<mmc::TocTrackDescriptor>(
            reply, sizeof(mmc::TocHeader) + k * sizeof(mmc::TocTrackDescriptor));
        if (!entry) {
            break;
        }
        const std::size_t expected =
            k + 1 == entries ? mmc::kLeadOutTrackNumber : header->firstTrack + k;
        if (entry->reserved1 != 0 || entry->reserved2 != 0 || entry->trackNumber != expected) {
            return false;
        }
    }
    // A header with no whole descriptor after it is not enough to tell the format.
    return k > 0;
}

}  // namespace readers
