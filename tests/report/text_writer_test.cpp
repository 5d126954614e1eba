// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/text_writer.h"

namespace {

// The text of one drive with this disc.
std::string TextOf(const report::DiscReport& disc) {
    report::DriveReport drive;
    drive.disc = disc;
    return report::WriteText({drive});
}

TEST(WriteText, TellsWhatTheDiscLacksFromWhatIsNotKnown) {
    using Blocks = std::vector<readers::CdTextBlock>;
    const struct {
        const char* name;
        bool answered;  // the drive answered for the codes
        std::optional<Blocks> cdText;
        std::vector<std::string> lines;
    } cases[] = {
        {"answered, none", true, Blocks{}, {"  MCN: none\n", "none  ", "CD-TEXT: none\n"}},
        {"failed reads",
         false,
         std::nullopt,
         {"  MCN: unknown\n", "unknown  ", "CD-TEXT: unknown\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report::DiscReport disc;
        disc.firstTrack = disc.lastTrack = 1;
        disc.leadOut = 20000;
        disc.mcnAnswered = c.answered;
        report::TrackReport track;
        track.number = 1;
        track.start = 150;
        track.isrcAnswered = c.answered;
        disc.tracks.push_back(track);
        disc.cdText = c.cdText;
        const std::string text = TextOf(disc);
        for (const std::string& line : c.lines) {
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        }
    }
}

}  // namespace
