// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "report/disc_ids.h"

namespace {

using report::ComputeDiscIds;
using report::DiscReport;
using report::TrackReport;

// A disc as its TOC gives it: the tracks' LBAs (absolute frames less 150), which of them are
// data, and the lead-out's LBA.
struct Toc {
    std::vector<std::uint32_t> lbas;
    std::vector<int> dataTracks;
    std::uint32_t leadOutLba = 0;
    int firstTrack = 1;
};

DiscReport DiscOf(const Toc& toc) {
    DiscReport disc;
    disc.firstTrack = toc.firstTrack;
    disc.lastTrack = toc.firstTrack + static_cast<int>(toc.lbas.size()) - 1;
    disc.leadOut = toc.leadOutLba + 150;
    int number = toc.firstTrack;
    for (const std::uint32_t lba : toc.lbas) {
        TrackReport track;
        track.number = number;
        track.start = lba + 150;
        track.data =
            std::find(toc.dataTracks.begin(), toc.dataTracks.end(), number) != toc.dataTracks.end();
        disc.tracks.push_back(track);
        ++number;
    }
    return disc;
}

struct RealDisc {
    const char* name = nullptr;
    Toc toc;
    const char* musicbrainzId = nullptr;
    const char* freedbId = nullptr;
    const char* accurateRipId = nullptr;
};

// Real discs with the IDs their sources state: whipper's test data (test_image_table.py: the
// CDDB ID checked against freedb, the AccurateRip name against EAC's lookup), the AccurateRip
// and freedb IDs from dBpoweramp's logs in mbdiscid's test suite, and ARver's notes on data
// tracks (doc/data_track.md: the IDs of dBpoweramp and EAC).
TEST(ComputeDiscIds, GivesTheIdsTheDatabasesHoldForRealDiscs) {
    const RealDisc discs[] = {
        {"audio only: Sublime",
         {{0, 19595, 32425, 42655, 54395, 71897, 85637, 95405, 117395, 144860, 150507, 160367,
           178022, 193460, 215267, 231147, 244780},
          {},
          263705},
         "m.wjLfLe7XrMz1c_iAL6qo06Q4w-",
         "e00dbc11",
         "017-00231e4f-01bf54d7-e00dbc11"},
        {"audio from LBA 32: Goo Goo Dolls",
         {{32, 12112, 28067, 45957, 58302, 77017, 97830, 112502, 130332, 143212, 151955, 173670,
           183470},
          {},
          203270},
         "eafSQC0kDG0EPmE15c7vmMp6PNs-",
         "a60a960d",
         "013-0015a200-00d903ba-a60a960d"},
        {"Enhanced CD: Ladyhawke",
         {{0, 15537, 31691, 50866, 66466, 81202, 99409, 115920, 133093, 149847, 161560, 177682,
           207106},
          {13},
          210385},
         "KnpGsLhvH.lPrNc1PBL21lb9Bg4-",
         "c60af50d",
         "012-0013bd5a-00b8d489-c60af50d"},
        {"Enhanced CD: Metallica",
         {{0, 26277, 59362, 97277, 121645, 159902, 185817, 218075, 242610, 274815, 298360, 349352},
          {12},
          357656},
         "eoknU.IyXXaywKSXdaNZgbqkGZw-",
         "bb12a00c",
         "011-001f27c4-010ea9c1-bb12a00c"},
        {"Enhanced CD: Recoil",
         {{0, 12617, 40337, 63075, 93260, 117965, 151715, 184190, 215110, 247305, 281585},
          {11},
          333651},
         "9AQWqQ0eCCwktwPPrIUIYkUw2Uo-",
         "9e11600b",
         "010-00164419-00b9f6e2-9e11600b"},
        {"data first: Sarah McLachlan",
         {{0, 148584, 169332, 184647, 202455, 217583, 248108, 259838, 277928}, {1}, 320378},
         "xYH60C0oTAOYn7y3CWYvrD7RMH4-",
         "7b10af09",
         "008-001ef535-00ad3cb0-7b10af09"},
    };
    for (const RealDisc& disc : discs) {
        SCOPED_TRACE(disc.name);
        const auto ids = ComputeDiscIds(DiscOf(disc.toc));
        ASSERT_TRUE(ids);
        EXPECT_EQ(ids->musicbrainzId, disc.musicbrainzId);
        EXPECT_EQ(ids->freedbId, disc.freedbId);
        EXPECT_EQ(ids->accurateRipId, disc.accurateRipId);
    }
}

// The CUETools database's IDs of real discs, from the TOCs and IDs in the cdtoc crate's tests
// (src/ctdb.rs), each with its lookup at db.cue.tools.
TEST(ComputeDiscIds, GivesTheCuetoolsDatabaseIdsOfRealDiscs) {
    struct Case {
        const char* name = nullptr;
        Toc toc;
        const char* ctdbTocId = nullptr;
    };
    const Case cases[] = {
        {"audio only", {{0, 11413, 25024, 45713}, {}, 55220}, "VukMWWItblELRM.CEFpXxw0FlME-"},
        {"a first track after a pregap",
         {{9192,   11094,  19038,  29394,  38510,  46846,  57819,  69690,  76516,  83243, 93209,
           103737, 111481, 126900, 135914, 144791, 153607, 161959, 173770, 186780, 196683},
          {},
          207536},
         "8geCxI4CSyw_ydvHWGmPQUGF1UE-"},
        {"Enhanced CD",
         {{0, 15047, 30797, 45995, 60397, 78942, 94607, 108395, 125382, 146117, 162905, 177397,
           194782, 220352},
          {14},
          332850},
         "gmEsiU5wvQFA1Nq9YE_posiwgK8-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ids = ComputeDiscIds(DiscOf(c.toc));
        ASSERT_TRUE(ids);
        EXPECT_EQ(ids->ctdbTocId, c.ctdbTocId);
    }
}

// libdiscid's documented example TOC ("1 7 164900 150 22460 50197 80614 100828 133318
// 144712") with, as in samples/enhanced-cd.json, a data track 11,400 frames after the audio
// and the lead-out 30,000 frames after that.
TEST(ComputeDiscIds, AnEnhancedCdsDataTrackCountsForFreedbAndAccurateRipOnly) {
    Toc toc{{0, 22310, 50047, 80464, 100678, 133168, 144562}, {}, 164750};
    const auto audio = ComputeDiscIds(DiscOf(toc));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->musicbrainzId, "ybYRHGr1rfATUisnRFX8rjrtKec-");
    EXPECT_EQ(audio->musicbrainzUrl,
              "http://musicbrainz.org/cdtoc/attach?id=ybYRHGr1rfATUisnRFX8rjrtKec-&tracks=7&toc=1+"
              "7+164900+150+22460+50197+80614+100828+133318+144712");
    EXPECT_EQ(audio->freedbId, "6e089407");

    toc.lbas.push_back(176150);
    toc.dataTracks = {8};
    toc.leadOutLba = 206150;
    DiscReport enhanced = DiscOf(toc);
    // Whatever the sessions say: libdiscid's reader does not ask them.
    for (TrackReport& track : enhanced.tracks) {
        track.session = 1;
    }
    const auto ids = ComputeDiscIds(enhanced);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->musicbrainzId, audio->musicbrainzId);
    EXPECT_EQ(ids->musicbrainzUrl, audio->musicbrainzUrl);
    EXPECT_EQ(ids->ctdbTocId, audio->ctdbTocId);
    EXPECT_EQ(ids->freedbId, "780abc08") << "eight tracks, to the disc's lead-out";
    EXPECT_EQ(ids->accurateRipId, "007-000b4063-00445c96-780abc08");
}

TEST(ComputeDiscIds, NoIdsWithoutAudioOrForAnImpossibleToc) {
    const Toc cases[] = {
        {{0}, {1}, 200000},
        {{}, {}, 200000},
        // A data track closer to the last audio track than the gap between sessions.
        {{0, 20000, 25000}, {3}, 90000},
        {{0, 5000}, {2}, 90000},
        {{0, 20000}, {}, 10000},
    };
    for (const Toc& toc : cases) {
        SCOPED_TRACE(toc.lbas.size());
        EXPECT_FALSE(ComputeDiscIds(DiscOf(toc)));
    }
}

}  // namespace
