// SPDX-License-Identifier: GPL-3.0-or-later
// Turns READ TOC format 5 packs into the CD-TEXT listing: album, artist and track titles.
#pragma once

#include <string>

#include "aspi/command_outcome.h"
#include "aspi/debug_trace.h"
#include "readers/replies.h"

namespace readers {

// The listing as Text9 receives it, in one write and in UTF-8: the album line, the artist line,
// the dashes and the numbered titles, each ending in "\r\n"; or the single text that says the
// disc has no CD-TEXT. Only block 0 (the first language) is listed; every listed text is traced
// trimmed.
[[nodiscard]] std::string DecodeCdText(const CdTextReply& reply,
                                       const aspi::CommandOutcome& outcome,
                                       aspi::DebugTrace& trace);

}  // namespace readers
