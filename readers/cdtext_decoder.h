// Turns READ TOC format 5 packs into the CD-TEXT listing: album, artist and track titles.
#pragma once

#include <string>
#include <vector>

#include "aspi/command_outcome.h"
#include "aspi/debug_trace.h"
#include "readers/replies.h"

namespace readers {

// The listing as the window receives it: the first element replaces the text box's content and
// every further one is appended. Each element is one line ending in "\r\n", or the single
// failure text.
struct CdTextListing {
    std::vector<std::string> writes;
};

// Only block 0 (the first language) is listed; every collected text is traced trimmed.
[[nodiscard]] CdTextListing DecodeCdText(const CdTextReply& reply,
                                         const aspi::CommandOutcome& outcome,
                                         aspi::DebugTrace& trace);

}  // namespace readers
