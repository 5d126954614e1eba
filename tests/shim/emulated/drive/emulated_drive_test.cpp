// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <thread>

#include <gtest/gtest.h>

#include "platform/event.h"
#include "tests/support/shim_bus.h"

namespace {

using testing_support::ExecCommand;
using testing_support::ManualBus;
using Bytes = std::vector<std::uint8_t>;

// Wraps one drive's JSON object, given as text, in a bus with two devices: a disk at target 0 and
// the drive at target 3. The argument is pasted in as it stands, so it has to be a complete
// object. Commands built without a target reach target 3, as the type 05h in the first INQUIRY
// test shows; tests that want the disk pass 0.
std::string BusWithDrive(const std::string& drive) {
    return R"({"adapters": [{"devices": [{"target": 0, "type": 0},
                                         {"target": 3, "type": 5, "drive": )" +
           drive + "}]}]}";
}

// The expected bytes below follow from these times. With 75 frames to a second and block 0 at
// 00:02:00 (frame 150), track 2 at 00:12:00 is 900 - 150 = block 750, and the lead-out at 01:00:74
// is 4574 - 150 = block 4424. A changed time or title needs new TOC or CD-TEXT bytes too.
constexpr const char* kSmallDisc = R"({
  "vendor": "VENDOR", "product": "PRODUCT NAME", "revision": "1.2",
  "disc": {
    "tracks": [{"start": "00:02:00", "title": "One"},
               {"start": "00:12:00", "data": true, "title": "Two"}],
    "leadOut": "01:00:74", "title": "Album"
  }
})";

// Fills up with zeros, so that comparing a whole reply buffer also checks that nothing but zeros
// follows the answer. A size below the current one would cut the expectation short.
Bytes PaddedTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(EmulatedDrive, InquiryGivesStandardDataAndLeavesTheRest) {
    ManualBus bus(BusWithDrive(kSmallDisc));
    ExecCommand inquiry(testing_support::kInquiry, 86);
    bus.Run(inquiry);
    EXPECT_EQ(inquiry.Status(), aspi::SS_COMP);
    const Bytes expected = {
        0x05, 0x80, 0x00, 0x02, 0x1F, 0x00, 0x00, 0x00,  // type, removable, 31 more
        'V',  'E',  'N',  'D',  'O',  'R',  ' ',  ' ',   // vendor, space-padded
        'P',  'R',  'O',  'D',  'U',  'C',  'T',  ' ',   // product
        'N',  'A',  'M',  'E',  ' ',  ' ',  ' ',  ' ',   //
        '1',  '.',  '2',  ' ',                           // revision
    };
    // The answer is 36 bytes long, since 1Fh = 31 counts those after byte 4; the other 50 of the
    // 86 have to be zero.
    EXPECT_EQ(inquiry.Reply(), PaddedTo(expected, 86));
    EXPECT_TRUE(inquiry.CanaryIntact());
}

TEST(EmulatedDrive, InquiryOfOtherDevicesGivesTheirType) {
    ManualBus bus(BusWithDrive(kSmallDisc));
    // The direction flag is spelled out only because the target comes after it in the parameter
    // list.
    ExecCommand inquiry(testing_support::kInquiry, 86, aspi::SRB_DIR_IN, 0);
    bus.Run(inquiry);
    EXPECT_EQ(inquiry.Status(), aspi::SS_COMP);
    const Bytes reply = inquiry.Reply();
    EXPECT_EQ(reply[0], 0x00);
    EXPECT_EQ(reply[1], 0x00);
    // Bytes 8 to 35 are three space-padded fields: 8 characters of vendor, 16 of product, 4 of
    // revision.
    EXPECT_EQ(std::string(reply.begin() + 8, reply.begin() + 36), "EMULATEDDISK            1.00");
}

TEST(EmulatedDrive, TocFormat0InMsf) {
    ManualBus bus(BusWithDrive(kSmallDisc));
    ExecCommand toc(testing_support::kReadTocFormat0, 804,
                    aspi::SRB_DIR_IN | aspi::SRB_EVENT_NOTIFY);
    bus.Run(toc);
    EXPECT_EQ(toc.Status(), aspi::SS_COMP);
    // The length leaves out its own two bytes: 2 for the track range plus 3 descriptors of 8 make
    // 26. In a descriptor's second byte the high nibble is the ADR and the low one the control
    // bits, where 4 marks data.
    const Bytes expected = {
        0x00, 0x1A, 0x01, 0x02,                          // 26 bytes follow, tracks 1 to 2
        0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,  // track 1, audio, 00:02:00
        0x00, 0x14, 0x02, 0x00, 0x00, 0x00, 0x0C, 0x00,  // track 2, data, 00:12:00
        0x00, 0x14, 0xAA, 0x00, 0x00, 0x01, 0x00, 0x4A,  // lead-out, 01:00:74
    };
    EXPECT_EQ(toc.Reply(), PaddedTo(expected, 804));
}

TEST(EmulatedDrive, TocStartingTrackAndBlockAddresses) {
    struct Case {
        const char* name;
        std::uint8_t msfByte;
        std::uint8_t startTrack;
        Bytes expected;
    };
    // The length follows the starting track, 2 + 2 * 8 = 18 from track 2 and 2 + 8 = 10 for AAh,
    // while bytes 2 and 3 still name tracks 1 to 2. Starting track 0 gives the whole list.
    const Case cases[] = {
        {"from track 2", 0x02, 2, {0x00, 0x12, 0x01, 0x02, 0x00, 0x14, 0x02, 0x00,
                                   0x00, 0x00, 0x0C, 0x00,  //
                                   0x00, 0x14, 0xAA, 0x00, 0x00, 0x01, 0x00, 0x4A}},
        {"lead-out only",
         0x02,
         0xAA,
         {0x00, 0x0A, 0x01, 0x02, 0x00, 0x14, 0xAA, 0x00, 0x00, 0x01, 0x00, 0x4A}},
        {"block addresses",
         0x00,
         0,
         {0x00, 0x1A, 0x01, 0x02,                            //
          0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,    // block 0
          0x00, 0x14, 0x02, 0x00, 0x00, 0x00, 0x02, 0xEE,    // block 750
          0x00, 0x14, 0xAA, 0x00, 0x00, 0x00, 0x11, 0x48}},  // block 4424
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualBus bus(BusWithDrive(kSmallDisc));
        // A copy, so that each case alters just the MSF bit's byte and the starting track of the
        // shared CDB.
        auto cdb = testing_support::kReadTocFormat0;
        cdb[1] = c.msfByte;
        cdb[6] = c.startTrack;
        ExecCommand toc(cdb, 804);
        bus.Run(toc);
        EXPECT_EQ(toc.Status(), aspi::SS_COMP);
        EXPECT_EQ(toc.Reply(), PaddedTo(c.expected, 804));
    }
}

// The titles with their terminators are 6 + 4 + 4 = 14 characters. A pack carries 12, so the first
// ends with "Tw" and the second holds the last "o".
TEST(EmulatedDrive, CdTextFormat5ServesThePacks) {
    ManualBus bus(BusWithDrive(kSmallDisc));
    ExecCommand cdText(testing_support::kReadTocFormat5, 4612);
    bus.Run(cdText);
    EXPECT_EQ(cdText.Status(), aspi::SS_COMP);
    const Bytes reply = cdText.Reply();
    // "Album", "One", "Two" take two title packs; three size-information packs follow.
    EXPECT_EQ(reply[0] << 8 | reply[1], 5 * 18 + 2);
    // A pack is 18 bytes: 4 of header, 12 of text and 2 of CRC. The 12 bytes compared here are the
    // header and the first 8 characters; the CRC isn't checked.
    const Bytes firstPack(reply.begin() + 4, reply.begin() + 16);
    EXPECT_EQ(firstPack, (Bytes{0x80, 0x00, 0x00, 0x00, 'A', 'l', 'b', 'u', 'm', 0, 'O', 'n'}));
    const Bytes secondPack(reply.begin() + 22, reply.begin() + 34);
    // Pack 1 goes on with the "o" of track 2's title, two of its characters already sent.
    EXPECT_EQ(secondPack, (Bytes{0x80, 0x02, 0x01, 0x02, 'o', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reply[4 + 2 * 18], 0x8F);
    // The packs end at 4 + 5 * 18 = 94, and the rest of the buffer has to be zero.
    EXPECT_EQ(Bytes(reply.begin() + 4 + 5 * 18, reply.end()), Bytes(4612 - 4 - 5 * 18, 0));
}

TEST(EmulatedDrive, RefusesWhatItDoesNotKnowWithIllegalRequest) {
    struct Case {
        const char* name;
        Bytes cdb;
        std::uint8_t target;
        std::uint8_t asc;
    };
    // ASC 20h means the device doesn't have the command at all, which is why READ TOC gets it from
    // the disk at target 0. ASC 24h means the command is known but a field in it is refused, such
    // as starting track 3 on a disc of two.
    const Case cases[] = {
        {"unknown command", {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 3, 0x20},
        {"READ TOC of a disk", {0x43, 0x02, 0x00, 0, 0, 0, 0, 0x03, 0x24, 0}, 0, 0x20},
        {"TOC format 2", {0x43, 0x02, 0x02, 0, 0, 0, 0, 0x03, 0x24, 0}, 3, 0x24},
        {"starting track past the last", {0x43, 0x02, 0x00, 0, 0, 0, 3, 0x03, 0x24, 0}, 3, 0x24},
        {"vital product data", {0x12, 0x01, 0x80, 0, 0x56, 0}, 3, 0x24},
        {"page code without EVPD", {0x12, 0x00, 0x80, 0, 0x56, 0}, 3, 0x24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualBus bus(BusWithDrive(kSmallDisc));
        ExecCommand command(c.cdb, 804, aspi::SRB_DIR_IN, c.target);
        bus.Run(command);
        EXPECT_EQ(command.Status(), aspi::SS_ERR);
        // The host adapter reports no error of its own: the refusal is the target's CHECK
        // CONDITION, explained by the sense data.
        EXPECT_EQ(command.Block().SRB_HaStat, aspi::HASTAT_OK);
        EXPECT_EQ(command.Block().SRB_TargStat, aspi::STATUS_CHKCOND);
        EXPECT_EQ(command.Block().SenseArea[0], 0x70);
        EXPECT_EQ(command.SenseKey(), 0x05);
        EXPECT_EQ(command.Asc(), c.asc);
        EXPECT_EQ(command.Reply(), Bytes(804, 0));
    }
}

TEST(EmulatedDrive, StrictModeRefusesStrayBitsAndSaysSoOnce) {
    struct Case {
        const char* name;
        Bytes cdb;
        std::size_t cdbLength;
        const char* notice;
    };
    // cdbLength is the length declared to the bus and may be shorter than cdb, which puts a stray
    // byte in the block beyond SRB_CDBLen.
    const Case cases[] = {
        {"control byte of READ TOC",
         {0x43, 0x02, 0x00, 0, 0, 0, 0, 0x03, 0x24, 0x40},
         10,
         "READ TOC/PMA/ATIP CDB byte 9 has bits 40 outside its mask 00"},
        {"reserved bit of INQUIRY",
         {0x12, 0x02, 0, 0, 0x56, 0},
         6,
         "INQUIRY CDB byte 1 has bits 02 outside its mask 01"},
        {"byte beyond SRB_CDBLen",
         {0x12, 0, 0, 0, 0x56, 0, 0x01},
         6,
         "INQUIRY CDB byte 6 beyond SRB_CDBLen is 01, not 00"},
        {"sent byte beyond the command",
         {0x12, 0, 0, 0, 0x56, 0, 0x01, 0, 0, 0},
         10,
         "INQUIRY CDB byte 6 has bits 01 outside its mask 00"},
        {"CDB too short",
         {0x43, 0x02, 0x00, 0, 0, 0},
         6,
         "READ TOC/PMA/ATIP needs a CDB of 10 bytes, SRB_CDBLen is 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualBus bus(BusWithDrive(kSmallDisc));
        // Both rounds share one bus, because the memory of having given the notice has to outlast
        // a command.
        for (int twice = 0; twice < 2; ++twice) {
            ExecCommand command(Bytes(c.cdb.begin(), c.cdb.begin() + c.cdbLength), 804);
            // Has to come after the construction, which gets just the declared bytes; this puts
            // the whole CDB in the block, including what lies beyond SRB_CDBLen.
            std::copy(c.cdb.begin(), c.cdb.end(), command.Block().CDBByte.begin());
            bus.Run(command);
            EXPECT_EQ(command.Status(), aspi::SS_ERR);
            EXPECT_EQ(command.SenseKey(), 0x05);
            EXPECT_EQ(command.Asc(), 0x24);
        }
        // Comparing the whole text, not searching in it, is what catches a second notice.
        EXPECT_EQ(bus.notices.str(), std::string("ASPIshim: adapter 0 target 3 LUN 0: strict mode "
                                                 "refuses ") +
                                         c.notice + " (ILLEGAL REQUEST, INVALID FIELD IN CDB)\n");
    }
}

TEST(EmulatedDrive, WithoutStrictModeStrayBitsPass) {
    ManualBus bus(BusWithDrive(R"({"strict": false, "disc": {"tracks": [{"start": "00:02:00"}],
                                   "leadOut": "00:12:00"}})"));
    auto cdb = testing_support::kReadTocFormat0;
    // The same control byte that strict mode refuses in the test above.
    cdb[9] = 0x40;
    ExecCommand toc(cdb, 804);
    bus.Run(toc);
    EXPECT_EQ(toc.Status(), aspi::SS_COMP);
    EXPECT_EQ(toc.Reply()[3], 1);
    EXPECT_EQ(bus.notices.str(), "");
}

TEST(EmulatedDrive, NeverWritesPastSrbBufLen) {
    struct Case {
        const char* name;
        Bytes cdb;
    };
    // The CDBs become vectors so that one struct can hold both 6 and 10 byte commands.
    const Case cases[] = {
        {"INQUIRY", {testing_support::kInquiry.begin(), testing_support::kInquiry.end()}},
        {"TOC", {testing_support::kReadTocFormat0.begin(), testing_support::kReadTocFormat0.end()}},
        {"CD-TEXT",
         {testing_support::kReadTocFormat5.begin(), testing_support::kReadTocFormat5.end()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualBus bus(BusWithDrive(kSmallDisc));
        // The CDBs ask for more than 7 bytes, so SRB_BufLen is the tighter limit. The command
        // still completes without error, with its answer cut.
        ExecCommand command(c.cdb, 7);
        bus.Run(command);
        EXPECT_EQ(command.Status(), aspi::SS_COMP);
        EXPECT_TRUE(command.CanaryIntact());
        // Without this, a drive that wrote nothing at all would pass.
        EXPECT_NE(command.Reply(), Bytes(7, 0));
    }
}

TEST(EmulatedDrive, AllocationLengthLimitsTheReply) {
    ManualBus bus(BusWithDrive(kSmallDisc));
    auto cdb = testing_support::kReadTocFormat0;
    // Bytes 7 and 8 are the allocation length, high byte first. The answer stops after 4 bytes,
    // yet its length field still says 1Ah, the size of the full TOC.
    cdb[7] = 0;
    cdb[8] = 4;
    ExecCommand toc(cdb, 804);
    bus.Run(toc);
    EXPECT_EQ(toc.Status(), aspi::SS_COMP);
    EXPECT_EQ(toc.Reply(), PaddedTo({0x00, 0x1A, 0x01, 0x02}, 804));
}

TEST(EmulatedDrive, NobodyAtTheTargetIsASelectionTimeout) {
    ManualBus bus(BusWithDrive(kSmallDisc));
    ExecCommand command(testing_support::kInquiry, 86, aspi::SRB_DIR_IN, 5);
    bus.Run(command);
    EXPECT_EQ(command.Status(), aspi::SS_ERR);
    // An absent target is reported in the host adapter status, unlike a refusal, which leaves that
    // at HASTAT_OK.
    EXPECT_EQ(command.Block().SRB_HaStat, aspi::HASTAT_SEL_TO);
    EXPECT_EQ(command.Reply(), Bytes(86, 0));
}

TEST(EmulatedDrive, CompletesOnItsOwnThreadAndSignalsTheEvent) {
    ManualBus bus(BusWithDrive(kSmallDisc));
    // Fatal, since Send below dereferences the pointer.
    ASSERT_NE(bus.bus, nullptr);
    const platform::EventHandle event = platform::CreateEventA();
    ExecCommand toc(testing_support::kReadTocFormat0, 804,
                    aspi::SRB_DIR_IN | aspi::SRB_EVENT_NOTIFY);
    toc.Block().SRB_PostProc.Set(static_cast<std::uint32_t>(event));
    EXPECT_EQ(toc.Send(*bus.bus), aspi::SS_PENDING);
    // The bus runs on the manual clock, so the command can't be finished before the clock is
    // advanced.
    EXPECT_EQ(platform::WaitForSingleObject(event, 0), platform::WAIT_TIMEOUT);
    bus.clock.Advance(std::chrono::milliseconds(2));
    // The 5000 ms are real time, left for the other thread to act once the clock has moved.
    EXPECT_EQ(platform::WaitForSingleObject(event, 5000), platform::WAIT_OBJECT_0);
    // The event is signalled just before the status is stored.
    for (int tries = 0; toc.Status() == aspi::SS_PENDING && tries < 5000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(toc.Status(), aspi::SS_COMP);
    // Closed after the status has changed, by which time the event has already been signalled.
    platform::CloseHandle(event);
}

}  // namespace
