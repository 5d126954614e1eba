// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a READ TOC reply into the TOC line: where each track and the lead-out begin.
#pragma once

#include <string>

#include "aspi/command_outcome.h"
#include "readers/replies.h"

namespace readers {

struct TocDecoding {
    std::string line;
    bool read = false;  // false: the line tells why there are no frame numbers
};

// What follows "TOC: ": a space and an absolute frame number per track, then the lead-out's.
// A failed command, a reply that does not fit the descriptor table, or a descriptor out of
// track order (descriptor k counted from 0) gives a text saying so.
[[nodiscard]] TocDecoding DecodeToc(const TocReply& reply, const aspi::CommandOutcome& outcome);

// DecodeToc's line alone.
[[nodiscard]] std::string DecodeTocLine(const TocReply& reply, const aspi::CommandOutcome& outcome);

}  // namespace readers
