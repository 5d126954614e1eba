// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "report/disc_ids.h"

namespace {

using report::ComputeDiscIds;
using report::DiscReport;
using report::TrackReport;

// The offsets of the TOC that libdiscid's header gives as its example: "1 7 164900 150 22460
// 50197 80614 100828 133318 144712". The IDs were computed from them by the published disc ID
// algorithms (SHA-1 of the hexadecimal TOC; the freedb digit sum), apart from libdiscid.
constexpr std::uint32_t kStarts[] = {150, 22460, 50197, 80614, 100828, 133318, 144712};
constexpr std::uint32_t kLeadOut = 164900;
constexpr const char* kMusicBrainzId = "ybYRHGr1rfATUisnRFX8rjrtKec-";
constexpr const char* kFreedbId = "6e089407";

DiscReport AudioDisc(std::optional<int> session) {
    DiscReport disc;
    disc.firstTrack = 1;
    disc.lastTrack = 7;
    disc.leadOut = kLeadOut;
    int number = 1;
    for (const std::uint32_t start : kStarts) {
        TrackReport track;
        track.number = number++;
        track.start = start;
        track.session = session;
        disc.tracks.push_back(track);
    }
    return disc;
}

TEST(ComputeDiscIds, GivesTheIdsOfLibdiscidsDocumentedExample) {
    const auto ids = ComputeDiscIds(AudioDisc(std::nullopt));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->musicbrainzId, kMusicBrainzId);
    EXPECT_EQ(ids->freedbId, kFreedbId);
    EXPECT_EQ(ids->musicbrainzUrl,
              std::string("http://musicbrainz.org/cdtoc/attach?id=") + kMusicBrainzId +
                  "&tracks=7&toc=1+7+164900+150+22460+50197+80614+100828+133318+144712");
}

// The same audio session followed by a data session: the audio ends 11,400 frames before the
// data track, so the IDs are those of the audio alone.
TEST(ComputeDiscIds, AnEnhancedCdsDataSessionIsLeftOut) {
    DiscReport disc = AudioDisc(1);
    TrackReport data;
    data.number = 8;
    data.start = kLeadOut + 11400;
    data.data = true;
    data.session = 2;
    disc.tracks.push_back(data);
    disc.lastTrack = 8;
    disc.leadOut = data.start + 30000;
    const auto ids = ComputeDiscIds(disc);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->musicbrainzId, kMusicBrainzId);
    EXPECT_EQ(ids->freedbId, kFreedbId);

    // Without the sessions, the data track may be in the first: no ID rather than a wrong one.
    for (TrackReport& track : disc.tracks) {
        track.session.reset();
    }
    EXPECT_FALSE(ComputeDiscIds(disc));

    // A data track in the audio's own session counts, as libdiscid counts it.
    for (TrackReport& track : disc.tracks) {
        track.session = 1;
    }
    const auto mixed = ComputeDiscIds(disc);
    ASSERT_TRUE(mixed);
    EXPECT_NE(mixed->musicbrainzId, kMusicBrainzId);
}

TEST(ComputeDiscIds, NoIdsWithoutAudio) {
    DiscReport disc;
    disc.firstTrack = 1;
    disc.lastTrack = 1;
    disc.leadOut = 200000;
    TrackReport data;
    data.number = 1;
    data.start = 150;
    data.data = true;
    data.session = 1;
    disc.tracks.push_back(data);
    EXPECT_FALSE(ComputeDiscIds(disc));
    EXPECT_FALSE(ComputeDiscIds(DiscReport{}));
}

}  // namespace
