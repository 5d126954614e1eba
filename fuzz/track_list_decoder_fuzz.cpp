// SPDX-License-Identifier: GPL-3.0-or-later
// READ TOC format 0 replies of any shape: either refused, or tracks first to last in order with
// starts that never go back, the lead-out last, and only the control nibble kept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "fuzz/decoder_input.h"
#include "readers/track_list_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = readers::DecodeTrackList(std::span(data, size));
    if (const auto* failure = std::get_if<readers::ReadFailure>(&decoded)) {
        fuzz::Require(failure->text.starts_with("invalid reply (") && !failure->refused);
        return 0;
    }
    const readers::TrackList& list = std::get<readers::TrackList>(decoded);
    fuzz::Require(list.firstTrack >= 1 && list.firstTrack <= list.lastTrack &&
                  list.lastTrack <= 99);
    // Both are checked above to lie in 1 to 99, first not above last.
    const auto trackCount = static_cast<std::size_t>(list.lastTrack) - list.firstTrack + 1;
    fuzz::Require(list.tracks.size() == trackCount);
    std::uint32_t previous = 0;
    int number = list.firstTrack;
    for (const readers::TrackListEntry& track : list.tracks) {
        fuzz::Require(track.number == number++ && track.start >= previous && track.control <= 0x0F);
        previous = track.start;
    }
    fuzz::Require(list.leadOut >= previous);
    return 0;
}
