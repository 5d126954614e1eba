// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of a READ TOC format 0 reply in MSF form, for the window's TOC line and the
// report's track list, and the TOC line itself.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "aspi/command_outcome.h"
#include "readers/command_reply.h"
#include "readers/replies.h"
#include "wire/mmc_layouts.h"

namespace readers {

// The descriptors as the drive sent them, for tracks first, first + 1 ... last, then the
// lead-out; their addresses unchecked.
struct TocDescriptors {
    int firstTrack = 0;
    int lastTrack = 0;
    std::vector<mmc::TocTrackDescriptor> descriptors;
};

// `reply` holds the bytes that arrived. What both programs refuse, in the same words: a reply
// cut short before its header or its data length ends ("cut short: N of M bytes"), a data length
// below the two track numbers ("no descriptors"), tracks last below first, more than the 100
// descriptors of the area or more than the data length holds ("first track F, last track L"),
// and descriptors out of track order ("descriptor K has track number N", K from 0). The window
// then reads every M:S:F as plain binary numbers of any value; the report's track list is
// stricter (readers/track_list_reader.h).
[[nodiscard]] ReadResult<TocDescriptors> DecodeTocDescriptors(std::span<const std::uint8_t> reply);

struct TocDecoding {
    std::string line;
    bool read = false;  // false: the line tells why there are no frame numbers
};

// What follows "TOC: ": a space and an absolute frame number per track, then the lead-out's,
// from the bytes of `reply` that the layer says arrived. A failed command gives its outcome, a
// refused reply what is wrong with it.
[[nodiscard]] TocDecoding DecodeToc(const TocReply& reply, const aspi::CommandOutcome& outcome);

// DecodeToc's line alone.
[[nodiscard]] std::string DecodeTocLine(const TocReply& reply, const aspi::CommandOutcome& outcome);

}  // namespace readers
