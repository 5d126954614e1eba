// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/disc_ids.h"

#include <discid/discid.h>

#include <array>
#include <memory>

namespace report {
namespace {

// Turns an assembled disc report into libdiscid's identifiers. It walks back from the last track
// over data tracks of later sessions, moving the lead-out with it, then lays the remaining tracks
// out in an offset table for libdiscid. Input it cannot settle, such as an unknown session on a
// trailing data track, gives no IDs.
constexpr std::uint32_t kSessionGapFrames = 11400;
constexpr std::size_t kOffsetCount = 100;

struct DiscIdDeleter {
    void operator()(DiscId* disc) const { discid_free(disc); }
};

}  // namespace

std::optional<DiscIds> ComputeDiscIds(const DiscReport& disc) {
    if (disc.tracks.empty()) {
        return std::nullopt;
    }
    const int firstSession = disc.tracks.front().session.value_or(1);
    std::size_t audioEnd = disc.tracks.size();
    std::uint32_t leadOut = disc.leadOut;
    while (audioEnd > 0 && disc.tracks[audioEnd - 1].data) {
        const TrackReport& track = disc.tracks[audioEnd - 1];
        if (!track.session) {
            // A data track at the end may or may not be in a later session.
            return std::nullopt;
        }
        // Data inside the first session counts towards the ID, so the walk stops here.
        if (*track.session == firstSession) {
            break;
        }
        // Overwritten on each pass, so the earliest dropped track decides: a second-session track
        // at 200000 puts the audio's lead-out at 188600.
        leadOut = track.start - kSessionGapFrames;
        --audioEnd;
    }
    bool anyAudio = false;
    for (std::size_t k = 0; k < audioEnd; ++k) {
        anyAudio = anyAudio || !disc.tracks[k].data;
    }
    if (!anyAudio || audioEnd == 0 || leadOut <= disc.tracks[audioEnd - 1].start) {
        return std::nullopt;
    }

    // libdiscid reads the lead-out from slot 0 and each start from the slot of its track number.
    std::array<int, kOffsetCount> offsets{};
    offsets[0] = static_cast<int>(leadOut);
    for (std::size_t k = 0; k < audioEnd; ++k) {
        const auto number = static_cast<std::size_t>(disc.tracks[k].number);
        if (number >= kOffsetCount) {
            return std::nullopt;
        }
        offsets[number] = static_cast<int>(disc.tracks[k].start);
    }
    const std::unique_ptr<DiscId, DiscIdDeleter> handle(discid_new());
    if (!handle || discid_put(handle.get(), disc.tracks.front().number,
                              disc.tracks[audioEnd - 1].number, offsets.data()) == 0) {
        return std::nullopt;
    }
    return DiscIds{discid_get_id(handle.get()), discid_get_submission_url(handle.get()),
                   discid_get_freedb_id(handle.get())};
}

}  // namespace report
