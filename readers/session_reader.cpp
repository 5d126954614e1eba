// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/session_reader.h"

#include <iterator>
#include <string>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"
#include "readers/plain_toc_answer.h"
#include "readers/reply_bytes.h"
#include "wire/mmc_session_layouts.h"
#include "wire/msf.h"

namespace readers {
namespace {

// The two session numbers the data length counts before the descriptors.
constexpr std::size_t kSessionNumbersBytes = 2;
constexpr int kMaxSession = 99;

ReadFailure SessionRange(int first, int last) {
    return Invalid("invalid reply (first session " + std::to_string(first) + ", last session " +
                   std::to_string(last) + ")");
}

// Sessions 1 to 1 pass; 0 to 1, 2 to 1 and 1 to 100 do not.
bool ValidRange(int first, int last) {
    return first >= 1 && last >= first && last <= kMaxSession;
}

}  // namespace

// Checks the header and the transfer, fills both maps in one pass over the descriptors, then
// compares the tracks with each other. A fault found on the way returns a failure, so a partly
// filled toc never leaves here.
ReadResult<FullToc> DecodeFullToc(std::span<const std::uint8_t> reply) {
    const auto header = ReadWire<mmc::FullTocHeader>(reply, 0);
    // A length of exactly 2 passes, as it covers the session numbers, and is refused after the
    // loop for having no track entries.
    if (!header || header->dataLength.Get() < kSessionNumbersBytes) {
        return Invalid("invalid reply (no descriptors)");
    }
    if (auto cut = CutShort(reply, offsetof(mmc::FullTocHeader, firstSession),
                            header->dataLength.Get(), kFullTocReplyBytes)) {
        return *cut;
    }
    FullToc toc;
    toc.firstSession = header->firstSession;
    toc.lastSession = header->lastSession;
    if (!ValidRange(toc.firstSession, toc.lastSession)) {
        return SessionRange(toc.firstSession, toc.lastSession);
    }
    // The reply can be longer than its length field says. Bytes past the counted ones are no
    // descriptors, so the loop must not see them.
    const std::span<const std::uint8_t> counted =
        CutToLength(reply, offsetof(mmc::FullTocHeader, firstSession), header->dataLength.Get());
    // The loop has no condition of its own: it ends at the first descriptor that does not fit
    // whole, so a partial one at the end is ignored.
    for (std::size_t offset = sizeof(mmc::FullTocHeader);;
         offset += sizeof(mmc::FullTocDescriptor)) {
        const auto entry = ReadWire<mmc::FullTocDescriptor>(counted, offset);
        if (!entry) {
            break;
        }
        // Entries with another ADR give the point a different meaning, so one with a low point
        // number would otherwise be taken for a track.
        if (entry->adrControl >> mmc::kAdrShift != mmc::kAdrPosition) {
            continue;
        }
        // Other points, such as A0h and A1h, are skipped before the session check, so their
        // session number cannot get the reply refused.
        const bool track = entry->point >= 1 && entry->point <= mmc::kMaxTrackPoint;
        if (!track && entry->point != mmc::kPointLeadOut) {
            continue;
        }
        if (entry->session < toc.firstSession || entry->session > toc.lastSession) {
            return Invalid(
                "invalid reply (" +
                (track ? "track " + std::to_string(entry->point) : std::string("an entry")) +
                " in session " + std::to_string(entry->session) + ", outside sessions " +
                std::to_string(toc.firstSession) + " to " + std::to_string(toc.lastSession) + ")");
        }
        if (track) {
            // emplace keeps the session stored first. A track listed twice in session 1 is
            // accepted; one listed in session 1 and then in session 2 is refused.
            const auto [where, added] = toc.trackSessions.emplace(entry->point, entry->session);
            if (!added && where->second != entry->session) {
                return Invalid("invalid reply (track " + std::to_string(entry->point) +
                               " in two sessions)");
            }
            continue;
        }
        // Only lead-outs get this far, so a bad address in a track entry does not matter here.
        const std::optional<std::uint32_t> end =
            mmc::Msf{entry->pMinute, entry->pSecond, entry->pFrame}.CheckedFrames();
        if (!end) {
            return Invalid("invalid reply (lead-out address of session " +
                           std::to_string(entry->session) + ")");
        }
        // A second lead-out for the same session replaces the first. A session without a lead-out
        // entry gets no key, and that is not refused.
        toc.sessionEnds[entry->session] = *end;
    }
    // This must come before the loop below, which steps past begin() and so needs at least one
    // element.
    if (toc.trackSessions.empty()) {
        return Invalid("invalid reply (no track entries)");
    }
    // Sessions are written one after another: a later track is never in an earlier session.
    for (auto next = std::next(toc.trackSessions.begin()); next != toc.trackSessions.end();
         ++next) {
        // The map is sorted by track number, so comparing neighbours covers all pairs, with gaps
        // in the numbering allowed. Tracks 1, 2 and 3 in sessions 1, 2 and 1 are refused at track
        // 3.
        const auto& [track, session] = *std::prev(next);
        if (next->second < session) {
            return Invalid("invalid reply (track " + std::to_string(next->first) + " in session " +
                           std::to_string(next->second) + " after track " + std::to_string(track) +
                           " in session " + std::to_string(session) + ")");
        }
    }
    return toc;
}

ReadResult<SessionInfo> DecodeSessionInfo(std::span<const std::uint8_t> reply) {
    const auto header = ReadWire<mmc::SessionInfoHeader>(reply, 0);
    if (!header ||
        header->dataLength.Get() < kSessionNumbersBytes + sizeof(mmc::SessionInfoDescriptor)) {
        return Invalid("invalid reply (no descriptor)");
    }
    if (auto cut = CutShort(reply, offsetof(mmc::SessionInfoHeader, firstSession),
                            header->dataLength.Get(), kSessionInfoReplyBytes)) {
        return *cut;
    }
    // Not cut short, the reply holds its one descriptor.
    static_assert(kSessionInfoReplyBytes ==
                  sizeof(mmc::SessionInfoHeader) + sizeof(mmc::SessionInfoDescriptor));
    // value() relies on both checks above: the length counts at least the descriptor, so CutShort
    // asks for the whole area, which is exactly the header and the descriptor.
    const auto descriptor =
        ReadWire<mmc::SessionInfoDescriptor>(reply, sizeof(mmc::SessionInfoHeader)).value();
    SessionInfo info{header->firstSession, header->lastSession, descriptor.firstTrackInLast};
    if (!ValidRange(info.firstSession, info.lastSession)) {
        return SessionRange(info.firstSession, info.lastSession);
    }
    if (info.firstTrackInLast < 1 || info.firstTrackInLast > mmc::kMaxTrackPoint) {
        return Invalid("invalid reply (first track of the last session " +
                       std::to_string(info.firstTrackInLast) + ")");
    }
    return info;
}

// The plain TOC is ruled out before decoding, because its header has the same shape: tracks 1 to
// 12 would read as sessions 1 to 12.
ReadResult<FullToc> ReadFullToc(aspi::CommandContext& context, aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadFullToc, kFullTocReplyBytes,
                         aspi::kReadFullTocLabel, UnlessPlainToc(DecodeFullToc));
}

// A reply whose length counts a single descriptor is not mistaken for the plain TOC, which has at
// least two: one track and the lead-out.
ReadResult<SessionInfo> ReadSessionInfo(aspi::CommandContext& context,
                                        aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadSessionInfo, kSessionInfoReplyBytes,
                         aspi::kReadSessionInfoLabel, UnlessPlainToc(DecodeSessionInfo));
}

}  // namespace readers
