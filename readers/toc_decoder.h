// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a READ TOC reply into the TOC line: where each track and the lead-out begin.
#pragma once

#include <string>

#include "aspi/command_outcome.h"
#include "readers/replies.h"

namespace readers {

// What follows "TOC: ": a space and an absolute frame number per track, then the lead-out's.
// A failed command or a reply that does not fit the descriptor table gives a text saying so.
[[nodiscard]] std::string DecodeTocLine(const TocReply& reply, const aspi::CommandOutcome& outcome);

}  // namespace readers
