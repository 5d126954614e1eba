// SPDX-License-Identifier: GPL-3.0-or-later
// READ TOC format 2 and format 1 replies of any shape (the same bytes given to both): either
// refused, or sessions and tracks within their ranges, each track in a session of the header's.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "fuzz/decoder_input.h"
#include "readers/session_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> reply(data, size);
    const auto full = readers::DecodeFullToc(reply);
    if (const auto* toc = std::get_if<readers::FullToc>(&full)) {
        fuzz::Require(toc->firstSession >= 1 && toc->firstSession <= toc->lastSession &&
                      toc->lastSession <= 99 && !toc->trackSessions.empty());
        for (const auto& [track, session] : toc->trackSessions) {
            fuzz::Require(track >= 1 && track <= 99 && session >= toc->firstSession &&
                          session <= toc->lastSession);
        }
        for (const auto& [session, end] : toc->sessionEnds) {
            fuzz::Require(session >= toc->firstSession && session <= toc->lastSession &&
                          end <= (255U * 60 + 59) * 75 + 74);
        }
    } else {
        fuzz::Require(std::get<readers::ReadFailure>(full).text.starts_with("invalid reply ("));
    }
    const auto info = readers::DecodeSessionInfo(reply);
    if (const auto* last = std::get_if<readers::SessionInfo>(&info)) {
        fuzz::Require(last->firstSession >= 1 && last->firstSession <= last->lastSession &&
                      last->lastSession <= 99 && last->firstTrackInLast >= 1 &&
                      last->firstTrackInLast <= 99);
    }
    return 0;
}
