// SPDX-License-Identifier: GPL-3.0-or-later
// A disc as the emulated drive serves it: its table of contents and its CD-TEXT reply.
#pragma once

#include <cstdint>
#include <vector>

#include "shim/emulated/media/msf.h"

namespace shim {

// The control nibble of a data track; an audio track's is 0.
inline constexpr std::uint8_t kDataTrackControl = 0x04;

struct TocTrack {
    std::uint8_t number = 1;
    Msf start;
    std::uint8_t control = 0;  // kDataTrackControl for a data track
};

struct DiscDescription {
    std::vector<TocTrack> tracks;  // in order, numbers consecutive
    Msf leadOut;
    // The whole READ TOC format 5 reply (header and packs); empty when the disc has no CD-TEXT.
    std::vector<std::uint8_t> cdTextReply;
};

}  // namespace shim
