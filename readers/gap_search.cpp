// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/gap_search.h"
#include "wire/msf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "readers/cdbs.h"
#include "wire/mmc_q_subchannel.h"
#include "wire/mmc_session_layouts.h"

namespace readers {
namespace {

using mmc::kLeadInFrames;
using mmc::kSessionGapFrames;
// A sector whose Q is another mode (a catalogue number, an ISRC) or damaged is skipped for a
// neighbour; a drive without Q positions shows it within a few.
constexpr int kNeighbours = 4;

bool IsAudio(std::uint8_t control) {
    return (control & mmc::kControlData) == 0;
}

// Every READ CD of the search, the Q positions they gave, and the halving over them.
class Search {
  public:
    explicit Search(const QReader& read) : m_read(read) {}

    [[nodiscard]] int Commands() const { return m_commands; }

    // The Q of `frame`, or of the nearest neighbour inside (lo, hi) whose Q is a position;
    // nothing when none of those tried has one, after the drive has given positions before.
    ReadResult<std::optional<std::pair<std::uint32_t, QPosition>>> Probe(std::uint32_t frame,
                                                                         std::uint32_t lo,
                                                                         std::uint32_t hi) {
        for (int step = 0; step <= 2 * kNeighbours; ++step) {
            const std::int64_t offset = step % 2 == 1 ? (step + 1) / 2 : -(step / 2);
            const std::int64_t at = static_cast<std::int64_t>(frame) + offset;
            if (at <= lo || at >= hi) {
                continue;
            }
            const auto candidate = static_cast<std::uint32_t>(at);
            if (const auto seen = m_seen.find(candidate); seen != m_seen.end()) {
                return *seen;
            }
            ++m_commands;
            auto read = m_read(candidate);
            if (auto* failure = std::get_if<ReadFailure>(&read)) {
                return std::move(*failure);
            }
            if (const auto& q = std::get<std::optional<QPosition>>(read)) {
                m_anyPosition = true;
                m_seen.emplace(candidate, *q);
                return std::pair(candidate, *q);
            }
        }
        if (m_anyPosition) {
            return std::nullopt;
        }
        // A drive that has given no position at all gives none: it does not serve the Q.
        return ReadFailure{
            "READ CD gives no Q sub-channel position near frame " + std::to_string(frame), true};
    }

    // The first frame in (lo, hi] whose Q has `reached`, lo known not to have it and hi known
    // to: halving what the reads so far leave open.
    template <typename Reached>
    ReadResult<std::uint32_t> FirstReached(std::uint32_t lo, std::uint32_t hi, Reached reached) {
        for (auto it = m_seen.upper_bound(lo); it != m_seen.end() && it->first < hi; ++it) {
            if (reached(it->second)) {
                hi = it->first;
                break;
            }
            lo = it->first;
        }
        while (hi - lo > 1) {
            auto probe = Probe(lo + (hi - lo) / 2, lo, hi);
            if (auto* failure = std::get_if<ReadFailure>(&probe)) {
                return std::move(*failure);
            }
            const auto& found = std::get<std::optional<std::pair<std::uint32_t, QPosition>>>(probe);
            if (!found) {
                // Sectors without a position keep the one before them, as a player takes them.
                break;
            }
            (reached(found->second) ? hi : lo) = found->first;
        }
        return hi;
    }

    [[nodiscard]] std::optional<QPosition> Seen(std::uint32_t frame) const {
        const auto found = m_seen.find(frame);
        return found == m_seen.end() ? std::nullopt : std::optional(found->second);
    }

  private:
    const QReader& m_read;
    std::map<std::uint32_t, QPosition> m_seen;
    int m_commands = 0;
    bool m_anyPosition = false;
};

// The track's INDEX 02 on, between its INDEX 01 at `start` and `end` (where the next track's
// pregap, the lead-out or the session's lead-out begins): from the index its last sector has,
// each transition found by halving.
std::optional<ReadFailure> AddLaterIndexes(Search& search, int number, std::uint32_t start,
                                           std::uint32_t end, TrackGaps& gaps) {
    if (end <= start + 1) {
        return std::nullopt;
    }
    auto last = search.Probe(end - 1, start, end);
    if (auto* failure = std::get_if<ReadFailure>(&last)) {
        return std::move(*failure);
    }
    const auto& lastFound = std::get<std::optional<std::pair<std::uint32_t, QPosition>>>(last);
    if (!lastFound || lastFound->second.track != number) {
        return std::nullopt;
    }
    const auto [lastFrame, lastQ] = *lastFound;
    std::uint32_t lo = start;
    for (int index = 2; index <= lastQ.index;) {
        auto found = search.FirstReached(lo, lastFrame, [number, index](const QPosition& q) {
            return q.track != number || q.index >= index;
        });
        if (auto* failure = std::get_if<ReadFailure>(&found)) {
            return std::move(*failure);
        }
        const std::uint32_t at = std::get<std::uint32_t>(found);
        // An index the disc skips is not there: the point found is the next one it has.
        const int there = search.Seen(at).value_or(QPosition{number, index, 0, 0, 0}).index;
        gaps.indexes.push_back(IndexPoint{std::max(there, index), at});
        index = std::max(there, index) + 1;
        lo = at;
    }
    return std::nullopt;
}

}  // namespace

ReadResult<GapSearch> SearchGaps(const TrackList& list, const std::vector<int>& sessionStarts,
                                 const QReader& read) {
    GapSearch result;
    Search search(read);
    const auto& tracks = list.tracks;
    auto startsSession = [&sessionStarts](int number) {
        return std::find(sessionStarts.begin(), sessionStarts.end(), number) != sessionStarts.end();
    };
    for (const TrackListEntry& track : tracks) {
        result.tracks.push_back(TrackGaps{track.number, 0, {}});
    }
    auto finish = [&result, &search]() -> ReadResult<GapSearch> {
        result.commands = search.Commands();
        result.sectors = search.Commands();
        return result;
    };
    if (tracks.empty()) {
        return finish();
    }
    const TrackListEntry& first = tracks.front();
    if (first.start > kLeadInFrames && IsAudio(first.control)) {
        auto probe = search.Probe(kLeadInFrames, kLeadInFrames - 1, first.start);
        if (auto* failure = std::get_if<ReadFailure>(&probe)) {
            return std::move(*failure);
        }
        const auto& found = std::get<std::optional<std::pair<std::uint32_t, QPosition>>>(probe);
        const QPosition& q = found->second;  // the first reads: a position or a failure
        if (q.track == first.number && q.index == 0 && IsAudio(q.control)) {
            result.hiddenTrack = HiddenTrack{kLeadInFrames, first.start - kLeadInFrames};
            result.tracks.front().pregap = first.start - kLeadInFrames;
            result.tracks.front().indexes.push_back(IndexPoint{0, kLeadInFrames});
        }
    }
    result.tracks.front().indexes.push_back(IndexPoint{1, first.start});
    for (std::size_t i = 1; i <= tracks.size(); ++i) {
        const TrackListEntry& before = tracks[i - 1];
        std::uint32_t beforeEnds = list.leadOut;
        if (i < tracks.size()) {
            const TrackListEntry& track = tracks[i];
            const bool newSession =
                startsSession(track.number) && track.start > before.start + kSessionGapFrames;
            std::uint32_t lo = before.start;
            if (newSession) {
                lo = track.start - kLeadInFrames - 1;
                beforeEnds = track.start - kSessionGapFrames;
            }
            const int number = track.number;
            auto found = search.FirstReached(
                lo, track.start, [number](const QPosition& q) { return q.track >= number; });
            if (auto* failure = std::get_if<ReadFailure>(&found)) {
                return std::move(*failure);
            }
            const std::uint32_t pregapStart = std::get<std::uint32_t>(found);
            TrackGaps& gaps = result.tracks[i];
            gaps.pregap = track.start - pregapStart;
            if (gaps.pregap > 0) {
                gaps.indexes.push_back(IndexPoint{0, pregapStart});
            }
            gaps.indexes.push_back(IndexPoint{1, track.start});
            if (!newSession) {
                beforeEnds = pregapStart;
            }
        }
        if (auto failure = AddLaterIndexes(search, before.number, before.start, beforeEnds,
                                           result.tracks[i - 1])) {
            return std::move(*failure);
        }
    }
    return finish();
}

ReadResult<std::optional<QPosition>> ReadSectorQ(aspi::CommandContext& context,
                                                 aspi::DeviceLocation location,
                                                 std::uint32_t frame) {
    const auto cdb = ReadCdQCdb(frame);
    auto reply = SendForReply(context, location, cdb, sizeof(mmc::FormattedQ), aspi::kReadCdQLabel);
    if (auto* failure = std::get_if<ReadFailure>(&reply)) {
        return std::move(*failure);
    }
    return DecodeFormattedQ(std::get<std::vector<std::uint8_t>>(reply));
}

ReadResult<GapSearch> SearchGaps(aspi::CommandContext& context, aspi::DeviceLocation location,
                                 const TrackList& list, const std::vector<int>& sessionStarts) {
    return SearchGaps(list, sessionStarts, [&context, location](std::uint32_t frame) {
        return ReadSectorQ(context, location, frame);
    });
}

}  // namespace readers
