// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "aspi/abandoned_commands.h"
#include "report/drive_report.h"
#include "report/json_writer.h"
#include "report/text_writer.h"
#include "tests/support/fake_layer.h"
#include "wire/opcodes.h"

namespace {

using report::AssembleDisc;
using report::DiscReadings;

// An Enhanced CD: audio tracks 1 and 2 (the second with pre-emphasis), a data track 3 in
// session 2.
DiscReadings EnhancedCd() {
    DiscReadings readings;
    readings.list.firstTrack = 1;
    readings.list.lastTrack = 3;
    readings.list.tracks = {{1, 150, 0x0}, {2, 22500, 0x1}, {3, 56400, 0x4}};
    readings.list.leadOut = 90000;
    return readings;
}

TEST(AssembleDisc, TheFullTocGivesSessionsAndEndsTheFirstAtItsLeadOut) {
    DiscReadings readings = EnhancedCd();
    readings.fullToc = readers::FullToc{1, 2, {{1, 1}, {2, 1}, {3, 2}}, {{1, 45000}, {2, 90000}}};
    readings.information = readers::DiscInformation{"complete", false, 2};
    const report::DiscReport disc = AssembleDisc(readings);
    EXPECT_EQ(disc.status, "complete");
    EXPECT_EQ(disc.sessions, 2);
    ASSERT_EQ(disc.tracks.size(), 3U);
    EXPECT_EQ(disc.tracks[0].session, 1);
    EXPECT_EQ(disc.tracks[0].length, 22350U);
    EXPECT_EQ(disc.tracks[1].length, 45000U - 22500U) << "up to session 1's lead-out";
    EXPECT_EQ(disc.tracks[2].session, 2);
    EXPECT_EQ(disc.tracks[2].length, 90000U - 56400U);
    EXPECT_EQ(disc.tracks[1].preEmphasis, true);
    EXPECT_EQ(disc.tracks[0].preEmphasis, false);
    EXPECT_TRUE(disc.tracks[2].data);
    EXPECT_EQ(disc.tracks[2].preEmphasis, std::nullopt) << "bit 0 of a data track means otherwise";
    EXPECT_EQ(disc.tracks[2].fourChannel, std::nullopt);
}

TEST(AssembleDisc, SessionInformationAloneLeavesUnknownWhatItCannotTell) {
    DiscReadings readings = EnhancedCd();
    readings.sessionInfo = readers::SessionInfo{1, 2, 3};
    report::DiscReport disc = AssembleDisc(readings);
    EXPECT_EQ(disc.sessions, 2);
    EXPECT_EQ(disc.tracks[0].session, 1);
    EXPECT_EQ(disc.tracks[2].session, 2);
    EXPECT_EQ(disc.tracks[0].length, 22350U);
    EXPECT_EQ(disc.tracks[1].length, std::nullopt) << "where session 1 ends is not known";
    EXPECT_EQ(disc.status, std::nullopt);

    // Three sessions: the tracks before the last session's may be in either of the first two.
    readings.sessionInfo = readers::SessionInfo{1, 3, 3};
    disc = AssembleDisc(readings);
    EXPECT_EQ(disc.tracks[0].session, std::nullopt);
    EXPECT_EQ(disc.tracks[2].session, 3);

    // Nothing about sessions: only the last track's length is known.
    disc = AssembleDisc(EnhancedCd());
    EXPECT_EQ(disc.sessions, std::nullopt);
    EXPECT_EQ(disc.tracks[0].session, std::nullopt);
    EXPECT_EQ(disc.tracks[0].length, std::nullopt);
    EXPECT_EQ(disc.tracks[2].length, 90000U - 56400U);

    // A disc of one session, as its disc information says, has every track in it.
    readings = EnhancedCd();
    readings.information = readers::DiscInformation{"complete", false, 1};
    disc = AssembleDisc(readings);
    EXPECT_EQ(disc.tracks[1].session, 1);
    EXPECT_EQ(disc.tracks[1].length, 56400U - 22500U);
}

// The session count comes from the TOC when the disc information has none: refused, failed or
// too short to hold it.
TEST(AssembleDisc, SessionsFromTheTocWithoutTheDiscInformationsCount) {
    struct Case {
        const char* name = nullptr;
        std::optional<readers::DiscInformation> information;
        std::optional<readers::FullToc> fullToc;
        std::optional<readers::SessionInfo> sessionInfo;
        std::optional<int> sessions;
    };
    const readers::FullToc fullToc{1, 2, {{1, 1}, {2, 1}, {3, 2}}, {{1, 45000}, {2, 90000}}};
    const Case cases[] = {
        {"short disc information, full TOC", readers::DiscInformation{"complete", false, {}},
         fullToc, std::nullopt, 2},
        {"no disc information, session information", std::nullopt, std::nullopt,
         readers::SessionInfo{1, 2, 3}, 2},
        {"the disc information's count first", readers::DiscInformation{"incomplete", true, 3},
         fullToc, std::nullopt, 3},
        {"nothing shows the sessions", readers::DiscInformation{"complete", false, {}},
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscReadings readings = EnhancedCd();
        readings.information = c.information;
        readings.fullToc = c.fullToc;
        readings.sessionInfo = c.sessionInfo;
        const report::DiscReport disc = AssembleDisc(readings);
        EXPECT_EQ(disc.sessions, c.sessions);
        EXPECT_EQ(disc.status, c.information ? std::optional(c.information->status) : std::nullopt);
    }
}

// A drive that never answers READ TOC: the report says how long it waited, in the text and the
// JSON, beside the block's values, and reads nothing of a disc.
TEST(ReadDriveReport, ACommandThatRunsOutOfTimeSaysSoInTheTextAndTheJson) {
    testing_support::FakeLayer layer;
    layer.execute = [](aspi::SRB_ExecSCSICmd& block) {
        if (block.CDBByte[0] != mmc::kOpReadToc) {
            aspi::StoreStatus(block, aspi::SS_ERR);
        }
    };
    struct NoPump final : aspi::PollPump {
        void ProcessPendingEvents(std::chrono::microseconds) override {}
    } pump;
    aspi::NullTrace trace;
    aspi::AbandonedCommands abandoned;
    aspi::CommandContext context{
        layer, pump, trace, abandoned, {std::chrono::milliseconds(250), {}}, true};
    std::vector<report::DriveReport> drives{report::ReadDriveReport(context, {0, 3})};

    const std::string words =
        "timed out after 0.25 s, CmdStatus=0 HaStat=0 TargetStat=0 Sense Key=0 Sense Code=0 "
        "Qualifier=0";
    EXPECT_FALSE(drives[0].disc.has_value());
    const std::string text = report::WriteText(drives);
    EXPECT_NE(text.find("\n  READ TOC: " + words + "\n"), std::string::npos) << text;
    const nlohmann::json json = nlohmann::json::parse(report::WriteJson(drives));
    EXPECT_EQ(json.at("drives").at(0).at("errors").back(),
              (nlohmann::json{{"command", "READ TOC"}, {"text", words}, {"refused", false}}));
}

}  // namespace
