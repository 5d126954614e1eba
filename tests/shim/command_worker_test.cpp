// SPDX-License-Identifier: GPL-3.0-or-later
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/event.h"
#include "shim/clock.h"
#include "shim/emulated/emulated_bus.h"
#include "tests/support/shim_bus.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::ExecCommand;
using testing_support::ManualBus;
using testing_support::TempDirectory;
using namespace std::chrono_literals;

// Long enough for the worker to have run whatever was due; a command that shows up as still
// pending after it cannot have been due.
constexpr auto kWorkerSettle = 20ms;

// Takes the JSON object of the "commands" key as text and puts it into a bus with one CD-ROM drive
// at 0:3:0. Its disc has a single track, which is why the tests expect 1 as the last track number.
std::string Bus(const std::string& commands) {
    return R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive": {
        "commands": )" +
           commands + R"(,
        "disc": {"title": "T", "tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"}}}]}]})";
}

// An event-notified command with its own event object.
struct NotifiedCommand {
    // Declared before the command, so the handle exists when the constructor body stores it in the
    // request block.
    platform::EventHandle event = platform::CreateEventA();
    ExecCommand command;

    explicit NotifiedCommand(std::span<const std::uint8_t> cdb, std::uint32_t bufLen)
        : command(cdb, bufLen, aspi::SRB_DIR_IN | aspi::SRB_EVENT_NOTIFY) {
        // With SRB_EVENT_NOTIFY the field holds an event handle instead of a callback address. It
        // has to be filled in before Send, since the bus may complete the command from its worker
        // thread at once.
        command.Block().SRB_PostProc.Set(static_cast<std::uint32_t>(event));
    }
    ~NotifiedCommand() { platform::CloseHandle(event); }
    // A timeout of 0 polls: the answer comes back immediately, signalled or not.
    [[nodiscard]] bool Signalled() const {
        return platform::WaitForSingleObject(event, 0) == platform::WAIT_OBJECT_0;
    }
};

// Time moves only when the test calls Advance, so the two steps of 499 ms and 1 ms meet the 500 ms
// latency exactly. The real sleep between them gives the worker thread its chance to complete too
// early; without it a wrong early completion could go unseen.
TEST(DriveTiming, LatencyHoldsTheCompletionBack) {
    ManualBus timed(Bus(R"({"readToc": {"latencyMs": 500}})"));
    NotifiedCommand toc(testing_support::kReadTocFormat0, 804);
    EXPECT_EQ(toc.command.Send(*timed.bus), aspi::SS_PENDING);
    timed.clock.Advance(499ms);
    std::this_thread::sleep_for(kWorkerSettle);
    EXPECT_EQ(toc.command.Status(), aspi::SS_PENDING);
    EXPECT_FALSE(toc.Signalled());
    EXPECT_EQ(toc.command.Reply(), Bytes(804, 0));
    timed.clock.Advance(1ms);
    ASSERT_TRUE(toc.command.WaitDone());
    EXPECT_EQ(toc.command.Status(), aspi::SS_COMP);
    EXPECT_TRUE(toc.Signalled());
    // Byte 3 of a format 0 TOC is the last track number.
    EXPECT_EQ(toc.command.Reply()[3], 1);
}

// With no latency in the file a command must still be pending right after Send, as a caller that
// handles only immediate completion would otherwise pass. The default therefore lies above 0 and
// at most at 2 ms.
TEST(DriveTiming, DefaultLatencyIsShortButNotZero) {
    ManualBus timed(Bus("{}"));
    ExecCommand inquiry(testing_support::kInquiry, 86);
    EXPECT_EQ(inquiry.Send(*timed.bus), aspi::SS_PENDING);
    std::this_thread::sleep_for(kWorkerSettle);
    EXPECT_EQ(inquiry.Status(), aspi::SS_PENDING);
    timed.clock.Advance(2ms);
    ASSERT_TRUE(inquiry.WaitDone());
    EXPECT_EQ(inquiry.Status(), aspi::SS_COMP);
}

// After 10 of the 12 seconds the command is still pending and its event unsignalled; 2 more make
// it due. Passing time does not cancel a command, so its block and buffer must stay alive until it
// completes or the bus is gone.
TEST(DriveTiming, CompletesAfterTheCallersWaitHasEnded) {
    ManualBus timed(Bus(R"({"readToc": {"latencyMs": 12000}})"));
    NotifiedCommand toc(testing_support::kReadTocFormat0, 804);
    EXPECT_EQ(toc.command.Send(*timed.bus), aspi::SS_PENDING);
    timed.clock.Advance(10s);
    std::this_thread::sleep_for(kWorkerSettle);
    EXPECT_EQ(toc.command.Status(), aspi::SS_PENDING);
    EXPECT_FALSE(toc.Signalled());
    timed.clock.Advance(2s);
    ASSERT_TRUE(toc.command.WaitDone());
    EXPECT_EQ(toc.command.Status(), aspi::SS_COMP);
    EXPECT_TRUE(toc.Signalled());
}

// Status and reply arrive as usual and the event alone stays silent. A caller that polls the
// status sees the end; one that waits for the event does not.
TEST(DriveTiming, CompletesWithoutSignallingTheEvent) {
    ManualBus timed(Bus(R"({"readToc": {"signalEvent": false}})"));
    NotifiedCommand toc(testing_support::kReadTocFormat0, 804);
    toc.command.Send(*timed.bus);
    timed.clock.Advance(1s);
    ASSERT_TRUE(toc.command.WaitDone());
    EXPECT_EQ(toc.command.Status(), aspi::SS_COMP);
    EXPECT_EQ(toc.command.Reply()[3], 1);
    EXPECT_FALSE(toc.Signalled());
}

TEST(DriveTiming, NeverCompletesAndTouchesNothing) {
    // Held by pointer so that the bus can be destroyed while the command blocks live on to be
    // looked at.
    auto timed = std::make_unique<ManualBus>(Bus(R"({"readCdText": {"neverComplete": true}})"));
    NotifiedCommand cdText(testing_support::kReadTocFormat5, 4612);
    ExecCommand toc(testing_support::kReadTocFormat0, 804);
    // Sent ahead of the TOC command, so the TOC completing shows that a hung command does not hold
    // up the ones behind it.
    EXPECT_EQ(cdText.command.Send(*timed->bus), aspi::SS_PENDING);
    toc.Send(*timed->bus);
    // 24 hours are 86400000 ms, the longest latency a bus file may give, so no mere delay could
    // still be running.
    timed->clock.Advance(24h);
    ASSERT_TRUE(toc.WaitDone());  // the other commands go on
    std::this_thread::sleep_for(kWorkerSettle);
    EXPECT_EQ(cdText.command.Status(), aspi::SS_PENDING);
    EXPECT_FALSE(cdText.Signalled());
    // Going away must not complete the hung command either: status, reply buffer and canary are
    // checked again afterwards.
    timed.reset();
    EXPECT_EQ(cdText.command.Status(), aspi::SS_PENDING);
    EXPECT_EQ(cdText.command.Reply(), Bytes(4612, 0));
    EXPECT_TRUE(cdText.command.CanaryIntact());
}

// A bus going away with commands still waiting for their time drops them unrun.
TEST(DriveTiming, ABusThatGoesAwayDropsWhatIsNotDue) {
    auto timed = std::make_unique<ManualBus>(Bus(R"({"inquiry": {"latencyMs": 60000}})"));
    ExecCommand inquiry(testing_support::kInquiry, 86);
    inquiry.Send(*timed->bus);
    // The clock was never advanced, so the 60 seconds have not begun to pass. The checks come
    // after the reset, when no worker is left to write to the block.
    timed.reset();
    EXPECT_EQ(inquiry.Status(), aspi::SS_PENDING);
    EXPECT_EQ(inquiry.Reply(), Bytes(86, 0));
}

TEST(DriveTiming, FailuresAndShortRepliesAsTheFileSays) {
    struct Case {
        const char* name;
        std::string commands;
        std::uint8_t status, haStat, targStat;
        Bytes sense;          // the first 14 bytes of SenseArea
        std::size_t written;  // reply bytes written
    };
    // A "fail" without a status gives SS_ERR, and without a targStat a check condition. Sense is
    // filled in when the file gives a sense key: byte 2 is the key, byte 7 the additional length,
    // bytes 12 and 13 the ASC and ASCQ. A failure transfers nothing unless replyBytes asks for it,
    // as the 9 bytes of the aborted case do.
    const Case cases[] = {
        {"check condition with sense",
         R"({"inquiry": {"fail": {"senseKey": 3, "asc": "0x11",
             "ascq": 5}}})",
         aspi::SS_ERR,
         0,
         aspi::STATUS_CHKCOND,
         {0x70, 0, 0x03, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x11, 0x05},
         0},
        {"host adapter timeout", R"({"inquiry": {"fail": {"status": 4, "haStat": 9,
             "targStat": 0}}})",
         aspi::SS_ERR, aspi::HASTAT_TIMEOUT, 0, Bytes(14, 0), 0},
        {"aborted with a partial reply", R"({"inquiry": {"fail": {"status": 2}, "replyBytes": 9}})",
         aspi::SS_ABORTED, 0, aspi::STATUS_CHKCOND, Bytes(14, 0), 9},
        {"short reply", R"({"inquiry": {"replyBytes": 5}})", aspi::SS_COMP, 0, 0, Bytes(14, 0), 5},
        {"no reply at all", R"({"inquiry": {"replyBytes": 0}})", aspi::SS_COMP, 0, 0, Bytes(14, 0),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualBus timed(Bus(c.commands));
        ExecCommand inquiry(testing_support::kInquiry, 86);
        inquiry.Send(*timed.bus);
        timed.clock.Advance(1s);
        ASSERT_TRUE(inquiry.WaitDone());
        EXPECT_EQ(inquiry.Status(), c.status);
        EXPECT_EQ(inquiry.Block().SRB_HaStat, c.haStat);
        EXPECT_EQ(inquiry.Block().SRB_TargStat, c.targStat);
        EXPECT_EQ(Bytes(inquiry.Block().SenseArea.begin(), inquiry.Block().SenseArea.begin() + 14),
                  c.sense);
        // The first resize cuts the reply to what was written, the second fills the rest of the
        // buffer with zeros: for 5 bytes that is 05 80 00 02 1F and 81 zeros. A case may not write
        // more than the 9 bytes listed, or zeros would be expected in place of real data.
        Bytes expected = {0x05, 0x80, 0x00, 0x02, 0x1F, 0x00, 0x00, 0x00, 'E'};
        expected.resize(c.written);
        expected.resize(86);
        EXPECT_EQ(inquiry.Reply(), expected);
        // The count is marked as present after failures too, and a count of 0 is a valid one.
        EXPECT_EQ(inquiry.Block().SRB_HasTransferCount, aspi::kTransferCountSet);
        EXPECT_EQ(inquiry.Block().SRB_TransferCount.Get(), c.written);
    }
}

TEST(DriveTiming, AReplyFromAHexFileIsServedAsItStands) {
    TempDirectory dir;
    // Written before the load, which opens the hex file; the bus file names it relative to its own
    // directory.
    dir.Write("toc.hex",
              "# a TOC whose last track lies before its first\n"
              "00 0A 05 02 00 10 05 00 00 00 02 00\n"
              "00 10 AA 00 00 01 00 00 FF FF\n");
    // Declared before the bus, which runs on it, so that the bus is destroyed first.
    shim::ManualClock clock;
    std::ostringstream notices;
    auto bus = shim::LoadEmulatedBus(
        dir.Write("bus.json", Bus(R"({"readToc": {"replyHex": "toc.hex"}})")).string(), notices,
        clock);
    ASSERT_NE(bus, nullptr) << notices.str();
    auto cdb = testing_support::kReadTocFormat0;
    // Bytes 7 and 8 hold the allocation length, high byte first. The file has 22 bytes, so a limit
    // of 20 drops the closing FF FF, and those two places stay 0. First track 5 and last track 2
    // go out uncorrected.
    cdb[7] = 0;
    cdb[8] = 20;  // the allocation length still limits it
    ExecCommand toc(cdb, 804);
    toc.Send(*bus);
    clock.Advance(1s);
    ASSERT_TRUE(toc.WaitDone());
    EXPECT_EQ(toc.Status(), aspi::SS_COMP);
    Bytes expected = {0x00, 0x0A, 0x05, 0x02, 0x00, 0x10, 0x05, 0x00, 0x00, 0x00,
                      0x02, 0x00, 0x00, 0x10, 0xAA, 0x00, 0x00, 0x01, 0x00, 0x00};
    expected.resize(804);
    EXPECT_EQ(toc.Reply(), expected);
    EXPECT_EQ(toc.Block().SRB_TransferCount.Get(), 20U);
}

TEST(DriveTiming, BehaviourFaultsFailTheBusFile) {
    struct Case {
        const char* name;
        std::string commands;
        std::string fault;
    };
    const std::string at = "/adapters/0/devices/0/drive/commands";
    // An empty fault marks the missing hex file, whose message holds the path of a directory that
    // does not exist until the loop makes it.
    const Case cases[] = {
        {"unknown command", R"({"readTOC": {}})", at + "/readTOC: is not a known key"},
        {"pending status", R"({"inquiry": {"fail": {"status": 0}}})",
         at + "/inquiry/fail/status: 0 is pending, which a completion never is"},
        {"sense key past 15", R"({"inquiry": {"fail": {"senseKey": 16}}})",
         at + "/inquiry/fail/senseKey: 16 is outside 0 to 15"},
        {"negative latency", R"({"readToc": {"latencyMs": -1}})",
         at + "/readToc/latencyMs: -1 is outside 0 to 86400000"},
        {"reply too long", R"({"readToc": {"replyBytes": 65536}})",
         at + "/readToc/replyBytes: 65536 is outside 0 to 65535"},
        {"hex file missing", R"({"readToc": {"replyHex": "none.hex"}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto path = dir.Write("bus.json", Bus(c.commands));
        const std::string fault =
            c.fault.empty() ? at + "/readToc/replyHex: " + (dir.Path() / "none.hex").string() +
                                  " cannot be opened: No such file or directory"
                            : c.fault;
        std::ostringstream errors;
        EXPECT_EQ(shim::LoadEmulatedBus(path.string(), errors), nullptr);
        EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path.string() + ": " + fault + "\n");
    }
}

// A file named as replyHex that is no hex text at all must not have its start quoted: only a
// token short and printable enough to be a mistyped byte is.
TEST(DriveTiming, AReplyHexFaultNamesTheFileTheLineAndTheTokenOnly) {
    struct Case {
        const char* name;
        std::string hex;
        std::string fault;  // after "<file>: "
    };
    const Case cases[] = {
        {"a mistyped byte", "00 11\n22 0G 33\n",
         "line 2: token 2 (\"0G\") is not a byte of two hexadecimal digits"},
        {"a text file", "# a comment\nroot:x:0:0:root:/root:/bin/sh\n",
         "line 2: token 1 (29 bytes) is not a byte of two hexadecimal digits"},
        {"a binary file",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0",
                     8),
         "line 1: token 1 (8 bytes) is not a byte of two hexadecimal digits"},
    };
    const std::string at = "/adapters/0/devices/0/drive/commands/readToc/replyHex: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto hex = dir.Write("reply.hex", c.hex);
        const auto path = dir.Write("bus.json", Bus(R"({"readToc": {"replyHex": "reply.hex"}})"));
        std::ostringstream errors;
        EXPECT_EQ(shim::LoadEmulatedBus(path.string(), errors), nullptr);
        // The fault names two files: the bus file with the key that refers to the hex file, then
        // the hex file with its line.
        EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path.string() + ": " + at + hex.string() +
                                    ": " + c.fault + "\n");
    }
}

}  // namespace
