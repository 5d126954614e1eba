// SPDX-License-Identifier: GPL-3.0-or-later
// A disc as the emulated drive serves it: its table of contents, the codes of its Q sub-channel
// and its CD-TEXT reply.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shim/emulated/media/msf_text.h"
#include "wire/mmc_session_layouts.h"

namespace shim {

// The bits a sheet's FLAGS or a bus file's flags may set beside the data bit: on a data track
// pre-emphasis and four channels mean nothing (its bit 0 is incremental recording instead).
[[nodiscard]] constexpr std::uint8_t TrackControl(bool data, std::uint8_t flags) {
    return data
               ? static_cast<std::uint8_t>(mmc::kControlData | (flags & mmc::kControlCopyPermitted))
               : static_cast<std::uint8_t>(flags &
                                           (mmc::kControlPreEmphasis | mmc::kControlCopyPermitted |
                                            mmc::kControlFourChannel));
}

struct TocTrack {
    std::uint8_t number = 1;
    Msf start;
    std::uint8_t control = 0;  // TrackControl
    std::uint8_t session = 1;
    std::string isrc;  // 12 letters and digits of the Q sub-channel, or empty
    // Where the Q sub-channel's INDEX 00 of the track begins (its pregap, before `start`, the
    // INDEX 01), when it has one; before track 1 the Q says INDEX 00 from 00:00:00 whatever
    // this holds.
    std::optional<Msf> pregapStart;
    std::vector<Msf> laterIndexes;  // where INDEX 02, 03 … begin, in order, after `start`
};

struct DiscDescription {
    std::vector<TocTrack> tracks;  // in order, numbers consecutive, sessions never decreasing
    Msf leadOut;
    // The lead-outs of sessions before the last where a sheet's files place them, by session;
    // a session not here ends kSessionGapFrames before the next one's first track.
    std::map<std::uint8_t, Msf> sessionLeadOuts;
    std::string mcn;  // 13 digits of the Q sub-channel, or empty
    // As READ DISC INFORMATION gives them: a pressed or closed disc is complete, a recordable
    // one left open incomplete; a CD-RW is erasable.
    bool complete = true;
    bool erasable = false;
    // The whole READ TOC format 5 reply (header and packs); empty when the disc has no CD-TEXT.
    std::vector<std::uint8_t> cdTextReply;
};

}  // namespace shim
