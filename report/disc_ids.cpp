// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/disc_ids.h"

#include <discid/discid.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>

#include "report/sha1.h"
#include "wire/msf.h"

namespace report {
namespace {

using mmc::kSessionGapFrames;
// Track 1's pregap before its start at 00:02:00: what an LBA counts from.
constexpr std::uint32_t kLbaZero = mmc::kLeadInFrames;
constexpr std::size_t kOffsetCount = 100;
// Past what an M:S:F address can say, and so no TOC's.
constexpr std::uint32_t kMsfFrames = 256 * mmc::kFramesPerMinute;

struct DiscIdDeleter {
    void operator()(DiscId* disc) const { discid_free(disc); }
};

std::string Hex8(std::uint32_t value, bool upper = false) {
    std::array<char, 9> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), upper ? "%08X" : "%08x", value));
    return text.data();
}

// Base64 in MusicBrainz's alphabet, which CUETools shares: '.', '_' and '-' for '+', '/', '='.
std::string IdBase64(const std::array<std::uint8_t, 20>& digest) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
    std::string text;
    for (std::size_t k = 0; k < digest.size(); k += 3) {
        const std::size_t count = std::min<std::size_t>(3, digest.size() - k);
        std::uint32_t group = 0;
        for (std::size_t b = 0; b < 3; ++b) {
            group = group << 8 | (b < count ? digest[k + b] : 0U);
        }
        for (std::size_t c = 0; c < 4; ++c) {
            text += c <= count ? kAlphabet[(group >> (18 - 6 * c)) & 0x3F] : '-';
        }
    }
    return text;
}

// CDDB's: the digit sums of each track's start in whole seconds, the seconds from the first
// track's start to the lead-out, and the number of tracks.
std::uint32_t CddbId(const DiscReport& disc) {
    std::uint32_t digitSum = 0;
    for (const TrackReport& track : disc.tracks) {
        for (std::uint32_t seconds = track.start / mmc::kFramesPerSecond; seconds > 0;
             seconds /= 10) {
            digitSum += seconds % 10;
        }
    }
    const std::uint32_t seconds =
        disc.leadOut / mmc::kFramesPerSecond - disc.tracks.front().start / mmc::kFramesPerSecond;
    return (digitSum % 0xFF) << 24 | (seconds & 0xFFFF) << 8 |
           (static_cast<std::uint32_t>(disc.tracks.size()) & 0xFF);
}

// AccurateRip's: the sum of the audio tracks' LBAs and the lead-out's, and the sum of each
// LBA (at least 1) times the track's place among the audio tracks, the lead-out's place after
// the last. The lead-out is the disc's, past any data track.
std::string AccurateRipId(const std::vector<const TrackReport*>& audio, std::uint32_t leadOut,
                          std::uint32_t cddbId) {
    std::uint32_t sum = 0;
    std::uint32_t weighted = 0;
    std::uint32_t place = 1;
    for (const TrackReport* track : audio) {
        const std::uint32_t lba = track->start - kLbaZero;
        sum += lba;
        weighted += std::max<std::uint32_t>(lba, 1) * place++;
    }
    const std::uint32_t leadOutLba = leadOut - kLbaZero;
    sum += leadOutLba;
    weighted += std::max<std::uint32_t>(leadOutLba, 1) * place;
    std::array<char, 4> count{};
    static_cast<void>(std::snprintf(count.data(), count.size(), "%03u", place - 1));
    return std::string(count.data()) + "-" + Hex8(sum) + "-" + Hex8(weighted) + "-" + Hex8(cddbId);
}

// The CUETools database's: SHA-1 of the audio tracks' starts after the first and the audio's
// end, each counted from the first audio track's start in 8 upper-case hex digits, padded with
// '0' to 100 entries.
std::string CtdbTocId(const std::vector<const TrackReport*>& audio, std::uint32_t audioEnd) {
    const std::uint32_t first = audio.front()->start;
    std::string toc;
    for (std::size_t k = 1; k < audio.size(); ++k) {
        toc += Hex8(audio[k]->start - first, true);
    }
    toc += Hex8(audioEnd - first, true);
    toc.resize(kOffsetCount * 8, '0');
    return IdBase64(Sha1(toc));
}

}  // namespace

std::optional<DiscIds> ComputeDiscIds(const DiscReport& disc) {
    std::vector<const TrackReport*> audio;
    for (const TrackReport& track : disc.tracks) {
        if (!track.data) {
            audio.push_back(&track);
        }
    }
    if (audio.empty() || disc.tracks.front().start < kLbaZero) {
        return std::nullopt;
    }
    // What follows the last audio track is data: libdiscid's reader leaves it out.
    std::size_t audioEnd = disc.tracks.size();
    while (disc.tracks[audioEnd - 1].data) {
        --audioEnd;
    }
    const TrackReport& lastAudio = disc.tracks[audioEnd - 1];
    if (disc.leadOut <= disc.tracks.back().start || disc.leadOut >= kMsfFrames ||
        (audioEnd < disc.tracks.size() &&
         disc.tracks[audioEnd].start <= lastAudio.start + kSessionGapFrames)) {
        return std::nullopt;
    }
    const std::uint32_t audioLeadOut = audioEnd == disc.tracks.size()
                                           ? disc.leadOut
                                           : disc.tracks[audioEnd].start - kSessionGapFrames;

    std::array<int, kOffsetCount> offsets{};
    offsets[0] = static_cast<int>(audioLeadOut);
    for (std::size_t k = 0; k < audioEnd; ++k) {
        const auto number = static_cast<std::size_t>(disc.tracks[k].number);
        if (number == 0 || number >= kOffsetCount) {
            return std::nullopt;
        }
        offsets[number] = static_cast<int>(disc.tracks[k].start);
    }
    const std::unique_ptr<DiscId, DiscIdDeleter> handle(discid_new());
    if (!handle || discid_put(handle.get(), disc.tracks.front().number, lastAudio.number,
                              offsets.data()) == 0) {
        return std::nullopt;
    }
    const std::uint32_t cddbId = CddbId(disc);
    return DiscIds{discid_get_id(handle.get()), discid_get_submission_url(handle.get()),
                   Hex8(cddbId), AccurateRipId(audio, disc.leadOut, cddbId),
                   CtdbTocId(audio, audioLeadOut)};
}

}  // namespace report
