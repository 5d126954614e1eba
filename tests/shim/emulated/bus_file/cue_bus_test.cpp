// SPDX-License-Identifier: GPL-3.0-or-later
// One CUE sheet served as the bus of one drive: an Enhanced CD rip as rippers write it, and the
// sheets that cannot be served, which the layer refuses with one line.
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/emulated_bus.h"
#include "tests/support/rip_files.h"
#include "tests/support/shim_bus.h"
#include "wire/msf.h"

namespace {

using testing_support::TempDirectory;

// Loads CUE sheets through shim::LoadCueSheetBus and judges the result from outside, by the
// replies of the bus or by the text in the error stream. The accepted rip is asked for its full
// TOC, which FullToc turns into entries and EntryFrames searches by session and point. The refused
// sheets start as that same good rip with one thing spoiled, so the reason given can come only
// from that change.
constexpr std::size_t kFullTocEntryBytes = 11;

struct FullTocEntry {
    int session;
    int point;
    std::uint32_t frames;  // PMIN:PSEC:PFRAME
};

// READ TOC format 2 of the drive at 0:0, entry by entry.
std::vector<FullTocEntry> FullToc(shim::Backend& bus) {
    // Bytes 7 and 8 hold the allocation length, 0x0300, which must match the 0x300 byte buffer
    // below.
    const std::vector<std::uint8_t> cdb = {0x43, 0x02, 0x02, 0, 0, 0, 0, 0x03, 0x00, 0};
    testing_support::ExecCommand command(cdb, 0x300, aspi::SRB_DIR_IN, 0);
    command.Send(bus);
    EXPECT_TRUE(command.WaitDone());
    EXPECT_EQ(command.Status(), aspi::SS_COMP);
    const std::vector<std::uint8_t> reply = command.Reply();
    // The length field does not count its own two bytes, hence the 2 added to it.
    const std::size_t length = 2 + (std::size_t{reply[0]} << 8 | reply[1]);
    std::vector<FullTocEntry> entries;
    // Entries begin after the four-byte header. Testing the end of an entry, not its start, drops
    // a partial one at the tail.
    for (std::size_t at = 4; at + kFullTocEntryBytes <= length; at += kFullTocEntryBytes) {
        entries.push_back({reply[at], reply[at + 3],
                           mmc::Msf{reply[at + 8], reply[at + 9], reply[at + 10]}.Frames()});
    }
    return entries;
}

std::optional<std::uint32_t> EntryFrames(const std::vector<FullTocEntry>& entries, int session,
                                         int point) {
    for (const FullTocEntry& entry : entries) {
        if (entry.session == session && entry.point == point) {
            return entry.frames;
        }
    }
    // An empty optional equals no frame count, so a missing entry fails the comparison in the
    // caller.
    return std::nullopt;
}

TEST(CueSheetBus, AnEnhancedCdRipIsOneDriveOfTwoSessions) {
    TempDirectory dir;
    std::ostringstream errors;
    auto bus = shim::LoadCueSheetBus(testing_support::WriteEnhancedCdRip(dir).string(), errors);
    // Must be fatal, because the lines below dereference the bus.
    ASSERT_NE(bus, nullptr) << errors.str();
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(bus->SupportInfo(), 0x0101U);
    EXPECT_EQ(testing_support::GetDeviceType(*bus, 0, 0).SRB_DeviceType, aspi::DTYPE_CDROM);
    EXPECT_EQ(testing_support::GetDeviceType(*bus, 0, 1).SRB_Status, aspi::SS_NO_DEVICE);

    const std::vector<FullTocEntry> toc = FullToc(*bus);
    EXPECT_EQ(EntryFrames(toc, 1, 0xA2), 164900U) << "the audio session's lead-out";
    // The gap is 6750 frames of lead-out, 4500 of lead-in and 150 of pregap: 11400 in all, or
    // 2:32.
    EXPECT_EQ(EntryFrames(toc, 2, 8), 164900U + 11400) << "the data track";
    EXPECT_EQ(EntryFrames(toc, 2, 0xA2), 164900U + 11400 + 3000) << "the disc's lead-out";
    EXPECT_EQ(EntryFrames(toc, 1, 7), 144712U);
}

TEST(CueSheetBus, ASheetThatCannotBeServedIsRefusedInOneLine) {
    struct Case {
        const char* name;
        std::function<void(const TempDirectory&)> spoil;
        std::string reason;  // after "ASPIshim: CUE sheet <path>: "
    };
    const Case cases[] = {
        {"no sheet",
         [](const TempDirectory& dir) { std::filesystem::remove(dir.Path() / "rip.cue"); },
         "cannot be opened: No such file or directory"},
        // Given alone, the sheet has no bus file to give a lead-out.
        {"no last file",
         [](const TempDirectory& dir) { std::filesystem::remove(dir.Path() / "08.bin"); },
         "the last track's FILE \"08.bin\" cannot be opened: No such file or directory"},
        {"a malformed sheet",
         [](const TempDirectory& dir) { dir.Write("rip.cue", "TRACK 01 AUDIO\n"); },
         "line 1: libcue cannot read it: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps one spoiled rip from reaching the next.
        TempDirectory dir;
        const std::filesystem::path sheet = testing_support::WriteEnhancedCdRip(dir);
        c.spoil(dir);
        std::ostringstream errors;
        EXPECT_EQ(shim::LoadCueSheetBus(sheet.string(), errors), nullptr);
        const std::string line = "ASPIshim: CUE sheet " + sheet.string() + ": " + c.reason;
        // Compared as a prefix, since the text that follows "cannot read it: " is not fixed here.
        EXPECT_EQ(errors.str().substr(0, line.size()), line);
        // The first newline must also be the last character. Empty output would pass this, as npos
        // equals 0 - 1, so the prefix check above is what demands a message.
        EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1) << errors.str();
    }
}

}  // namespace
