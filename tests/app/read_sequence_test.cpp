// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "app/read_sequence.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fake_layer.h"

namespace {

using app::Box;
using testing_support::CompleteWith;
using testing_support::FakeAdapter;
using testing_support::FakeBoxes;
using testing_support::FakeLayer;
using testing_support::RecordingTrace;

// Runs app::RunReadSequence, one press, against a fake ASPI layer and checks the boxes, the trace,
// the calls to the layer and the returned RunEnd. Fixture joins the fakes and answers the TOC,
// INQUIRY and CD-TEXT commands from the reply builders. A test that needs another course changes
// f.layer before it calls Press, and compares what the fakes recorded afterwards. NoEvents is the
// pump for these runs and has no events to process.
class NoEvents final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds /*atMost*/) override {}
};

// A READ TOC reply with one track and the lead-out, addresses given as minute, second, frame. At
// 75 frames a second the track's 0:02:00 is 2 * 75 = 150 and the lead-out's 0:12:00 is 12 * 75 =
// 900, the two numbers expected in Text2.
std::vector<std::uint8_t> TocOneTrack() {
    // The length field does not count its own two bytes: 0x12 = 18 = 2 bytes of first and last
    // track number + 2 descriptors of 8. A descriptor added below has to raise it by 8.
    std::vector<std::uint8_t> reply = {0x00, 0x12, 1, 1};
    const std::vector<std::uint8_t> track = {0, 0x10, 1, 0, 0, 0, 2, 0};
    const std::vector<std::uint8_t> leadOut = {0, 0x10, 0xAA, 0, 0, 0, 12, 0};
    reply.insert(reply.end(), track.begin(), track.end());
    reply.insert(reply.end(), leadOut.begin(), leadOut.end());
    return reply;
}

// A standard INQUIRY reply of 36 bytes. The identity fills bytes 8 to 35 with no terminator: 8 for
// the vendor, 16 for the product, 4 for the revision. The padding spaces therefore matter, and
// they come back in Text5 and Text6.
std::vector<std::uint8_t> Inquiry() {
    std::vector<std::uint8_t> reply(36, 0);
    reply[0] = aspi::DTYPE_CDROM;
    reply[1] = 0x80;
    const char* identity = "VENDOR  PRODUCT NAME    1.0A";
    std::memcpy(reply.data() + 8, identity, 28);
    return reply;
}

// A CD-TEXT reply of three packs, 18 bytes each: 4 of header, 12 of text and 2 of checksum, which
// stay zero here. The length 0x38 = 56 is 2 + 3 * 18. Type 0x80 carries titles and 0x81
// performers.
std::vector<std::uint8_t> CdText() {
    std::vector<std::uint8_t> reply = {0x00, 0x38, 0, 0};
    // Taking an array of 13 characters makes the compiler insist on exactly 12 bytes of text plus
    // the literal's own terminator, so a pack of the wrong size does not build.
    auto pack = [&reply](std::uint8_t type, std::uint8_t track, std::uint8_t sequence,
                         const char(&text)[13]) {
        reply.insert(reply.end(), {type, track, sequence, 0});
        reply.insert(reply.end(), text, text + 12);
        reply.insert(reply.end(), {0, 0});
    };
    // Names end with a zero byte and may run on into the next pack: "Tw" here and "o" in the
    // following pack make up the title "Two".
    pack(0x80, 0, 0, "Album\0One\0Tw");
    pack(0x80, 1, 1, "o\0\0\0\0\0\0\0\0\0\0\0");
    pack(0x81, 0, 2, "Artist\0\0\0\0\0\0");
    return reply;
}

struct Fixture {
    FakeLayer layer;
    NoEvents pump;
    RecordingTrace trace;
    aspi::AbandonedCommands abandoned;
    FakeBoxes boxes;
    aspi::DeviceLocation location;
    platform::OSVERSIONINFOA version{};
    // The query copies version at the time of the call, so the values that the constructor body
    // sets later still count. The lambda holds this, so a copy of a Fixture would go on reading
    // the version of the one it was copied from.
    app::SequenceServices services{layer, pump, trace, abandoned, {}, [this](auto& info) {
                                       info = version;
                                       return true;
                                   }};

    Fixture() {
        // The high byte is the layer's status, 1 for success, and the low byte is the number of
        // adapters. It has to agree with the adapters list below.
        layer.supportWord = 0x0101;
        // A device is given as target and logical unit, then its type. The disk at target 0 (type
        // 0) has to be passed over before the CD-ROM at target 3 is found.
        layer.adapters = {FakeAdapter{true, {{{0, 0}, 0}, {{3, 0}, aspi::DTYPE_CDROM}}}};
        // TOC and CD-TEXT share opcode 0x43 and differ in the format in CDB byte 2, 0 or 5.
        // Whatever is neither gets the INQUIRY reply.
        layer.execute = [](aspi::SRB_ExecSCSICmd& block) {
            const bool toc = block.CDBByte[0] == 0x43;
            if (toc && block.CDBByte[2] == 0) {
                CompleteWith(block, TocOneTrack());
            } else if (toc && block.CDBByte[2] == 5) {
                CompleteWith(block, CdText());
            } else {
                CompleteWith(block, Inquiry());
            }
        };
        version.dwPlatformId.Set(2);
        version.dwMajorVersion.Set(5);
        version.dwMinorVersion.Set(0);
    }
    // Hands over the fixture's own location, so a second Press starts from what the first one left
    // there.
    app::RunEnd Press() { return app::RunReadSequence(services, boxes, location); }
};

TEST(ReadSequence, AWholePressFillsEveryBox) {
    Fixture f;
    EXPECT_EQ(f.Press(), app::RunEnd::kRead);
    EXPECT_EQ(f.boxes.texts, (std::array<std::string, 9>{
                                 "Host Adapter: 0     Device ID: 3",
                                 "TOC:  150 900",
                                 "5.0, OS_WIN2K",
                                 "yes",
                                 "VENDOR  ",
                                 "PRODUCT NAME    ",
                                 "1.0A",
                                 "yes",
                                 "Album name: Album\r\nArtist name: Artist\r\n"
                                 "---------------------------------------------\r\n"
                                 "1) One\r\n2) Two\r\n",
                             }));
    // The trace follows the order of the listing, not of the packs: the reply holds the artist
    // after all titles, yet "Artist" comes right after "Album" and before the tracks.
    EXPECT_EQ(f.trace.lines, (std::vector<std::string>{"---start---", "CDROM  HA:0  ID:3  LU:0",
                                                       "Album", "Artist", "One", "Two"}));
}

TEST(ReadSequence, CallsTheLayerInItsOrderAndWritesBoxesInTheirs) {
    Fixture f;
    f.Press();
    // The number after "send:" is the SRB command code: 0 asks about the adapter, 1 asks for a
    // device type, and 2 executes a SCSI command.
    std::vector<std::string> expected = {"check", "support", "send:0"};
    // Four questions fit targets 0 to 3 asked once each, with the search ending at the CD-ROM on
    // target 3. Moving the drive in Fixture changes this count.
    expected.insert(expected.end(), 4, "send:1");
    // The fake layer knows no SC_GET_CDROM_ADDRESS: one question, and no trace line from it.
    expected.push_back("send:128");
    expected.insert(expected.end(), 3, "send:2");
    EXPECT_EQ(f.layer.calls, expected);
    // Text9 gets the whole listing in one write.
    EXPECT_EQ(f.boxes.writes, (std::vector<int>{3, 4, 1, 2, 5, 6, 7, 8, 9}));
}

TEST(ReadSequence, TheThreeCommandsCarryOnlyTheirOwnDescriptorBytes) {
    Fixture f;
    f.Press();
    // ASSERT rather than EXPECT, because the loop below indexes three blocks and must not run with
    // fewer.
    ASSERT_EQ(f.layer.submitted.size(), 3u);
    struct Expected {
        std::uint8_t flags;
        std::uint8_t cdbLength;
        std::uint32_t replyBytes;
        std::array<std::uint8_t, 16> cdb;
    };
    // The reply size appears twice, as the buffer length and big-endian in the CDB, and both must
    // agree: 0x0324 = 804 = 4 + 100 * 8 for 99 tracks and the lead-out, 0x56 = 86, and 0x1204 =
    // 4612 = 4 + 256 * 18 for CD-TEXT packs.
    const Expected expected[] = {
        {0x48, 10, 804, {0x43, 0x02, 0x00, 0, 0, 0, 0, 0x03, 0x24, 0x00}},
        {0x08, 6, 86, {0x12, 0x00, 0x00, 0x00, 0x56, 0x00}},
        {0x08, 10, 4612, {0x43, 0x02, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0x00}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const aspi::SRB_ExecSCSICmd& block = f.layer.submitted[i];
        EXPECT_EQ(block.SRB_Cmd, aspi::SC_EXEC_SCSI_CMD);
        EXPECT_EQ(block.SRB_HaId, 0);
        EXPECT_EQ(block.SRB_Target, 3);
        EXPECT_EQ(block.SRB_Flags, expected[i].flags);
        EXPECT_EQ(block.SRB_CDBLen, expected[i].cdbLength);
        EXPECT_EQ(block.SRB_BufLen.Get(), expected[i].replyBytes);
        EXPECT_EQ(block.SRB_SenseLen, 14);
        // The expected arrays are 16 bytes long and zero beyond the values listed, so bytes left
        // behind by an earlier, longer command would show up here.
        EXPECT_EQ(block.CDBByte, expected[i].cdb);
        // Flag 0x40 asks for event notification and needs a handle in SRB_PostProc. Only the TOC
        // read sets it (0x48 = 0x40 + 0x08 for data in); the other two blocks must carry no
        // handle.
        EXPECT_EQ(block.SRB_PostProc.Get() != 0, expected[i].flags == 0x48);
    }
}

TEST(ReadSequence, EarlyEndsLeaveTheOtherBoxesAlone) {
    struct Case {
        const char* name;
        int check;
        std::uint32_t supportWord;
        std::vector<FakeAdapter> adapters;
        std::string text1;
        std::string text4;
        std::string lastTrace;
        app::RunEnd end;
    };
    const std::string noCdRom = "No CD-ROM device found";
    // The two "no adapters" errors come about differently: 0x0100 is success with a count of 0,
    // while 0x04F3 is status 4, an error, whose low byte 0xF3 must not be taken for 243 adapters.
    const Case cases[] = {
        {"no layer", 0, 0x0101, {}, "Text1", "no", "error - no ASPI layer", app::RunEnd::kNoLayer},
        {"a check whose low 16 bits are zero",
         0x10000,
         0x0101,
         {},
         "Text1",
         "no",
         "error - no ASPI layer",
         app::RunEnd::kNoLayer},
        {"no adapters",
         1,
         0x0100,
         {},
         noCdRom,
         "yes",
         "error - no adapters",
         app::RunEnd::kNoCdRom},
        {"a failed layer status",
         1,
         0x04F3,
         {},
         noCdRom,
         "yes",
         "error - no adapters",
         app::RunEnd::kNoCdRom},
        {"no CD-ROM device",
         1,
         0x0101,
         {FakeAdapter{true, {{{0, 0}, 0}}}},
         noCdRom,
         "yes",
         "error - no CD-ROM device",
         app::RunEnd::kNoCdRom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.layer.checkResult = c.check;
        f.layer.supportWord = c.supportWord;
        f.layer.adapters = c.adapters;
        // A value that differs from the drive's address in Fixture, so that the checks at the end
        // can tell an untouched location from one that the run reset or overwrote.
        f.location = {1, 6};
        EXPECT_EQ(f.Press(), c.end);
        EXPECT_EQ(f.boxes.GetText(Box::Text1), c.text1);
        EXPECT_EQ(f.boxes.GetText(Box::Text2), "Text2");
        // The version is written before the layer is checked, so Text3 is filled even when the run
        // ends early.
        EXPECT_EQ(f.boxes.GetText(Box::Text3), "5.0, OS_WIN2K");
        EXPECT_EQ(f.boxes.GetText(Box::Text4), c.text4);
        EXPECT_EQ(f.boxes.GetText(Box::Text9), "Text9");
        EXPECT_TRUE(f.layer.submitted.empty());
        EXPECT_EQ(f.trace.lines.back(), c.lastTrace);
        EXPECT_EQ(f.location.adapter, 1);
        EXPECT_EQ(f.location.target, 6);
    }
}

// Present means any of the low 16 bits, not just the low byte.
TEST(ReadSequence, TheLayerCheckLooksAtItsLow16Bits) {
    struct Case {
        const char* name;
        int check;
        std::string text4;
    };
    const Case cases[] = {
        {"bit 8 only", 0x0100, "yes"},
        {"bit 15 only", 0x8000, "yes"},
        {"bit 16 only", 0x10000, "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.layer.checkResult = c.check;
        // Success with no adapters: the run ends soon after it has written Text4, the only box
        // this test looks at.
        f.layer.supportWord = 0x0100;
        f.Press();
        EXPECT_EQ(f.boxes.GetText(Box::Text4), c.text4);
    }
}

TEST(ReadSequence, TheLocationOutlivesAPress) {
    Fixture f;
    // Adapter 0 exists but has no devices, so the search has to go on to adapter 1.
    f.layer.adapters = {FakeAdapter{true, {}}, FakeAdapter{true, {{{5, 0}, aspi::DTYPE_CDROM}}}};
    f.layer.supportWord = 0x0102;
    f.Press();
    EXPECT_EQ(f.boxes.GetText(Box::Text1), "Host Adapter: 1     Device ID: 5");
    // The second press finds no drive. It says so in Text1 but leaves the address of the last
    // drive found, 1 and 5, in location.
    f.layer.adapters[1].devices.clear();
    f.Press();
    EXPECT_EQ(f.boxes.GetText(Box::Text1), "No CD-ROM device found");
    EXPECT_EQ(f.location.adapter, 1);
    EXPECT_EQ(f.location.target, 5);
}

TEST(ReadSequence, ALayerThatCannotBeLoadedSaysWhy) {
    class Unloadable final : public FakeLayer {
      public:
        [[nodiscard]] std::string_view LoadProblem() const override { return "lacks X"; }
    };
    Unloadable layer;
    layer.checkResult = 0;
    Fixture f;
    // The services are built anew around the unloadable layer and borrow the rest from the
    // fixture, whose own layer plays no part in this run.
    app::SequenceServices services{layer,       f.pump, f.trace,
                                   f.abandoned, {},     f.services.versionQuery};
    EXPECT_EQ(app::RunReadSequence(services, f.boxes, f.location), app::RunEnd::kNoLayer);
    // The specific reason comes before the general error. The calls checked next show that the
    // layer is not asked for its support word once the check has failed.
    EXPECT_EQ(f.trace.lines,
              (std::vector<std::string>{"---start---", "lacks X", "error - no ASPI layer"}));
    EXPECT_EQ(layer.calls, std::vector<std::string>{"check"});
}

TEST(ReadSequence, FailedCommandsShowTheirErrorsAndTheRunGoesOn) {
    Fixture f;
    f.layer.execute = [](aspi::SRB_ExecSCSICmd& block) {
        // Fixed-format sense data (0x70): the key is in byte 2 and the code in byte 12. Byte 7
        // says that 0x0A = 10 more bytes follow, 8 to 17, and so covers byte 12. Key 2 with code
        // 3A is "Medium not present".
        block.SRB_TargStat = aspi::STATUS_CHKCOND;
        block.SenseArea[0] = 0x70;
        block.SenseArea[2] = 0x02;
        block.SenseArea[7] = 0x0A;
        block.SenseArea[12] = 0x3A;
        block.SRB_Attempts = 1;
        // The status goes in last, once the other result fields are filled, since in ASPI a
        // changed status is what marks a block as finished.
        aspi::StoreStatus(block, aspi::SS_ERR);
    };
    EXPECT_EQ(f.Press(), app::RunEnd::kReadFailed);
    EXPECT_EQ(f.boxes.GetText(Box::Text1), "Host Adapter: 0     Device ID: 3");
    EXPECT_EQ(f.boxes.GetText(Box::Text2),
              "TOC: error in IO, CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A "
              "Qualifier=0 (Not Ready: Medium not present)");
    // Empty, not the initial "Text5": a failed INQUIRY clears the box, so the vendor of an earlier
    // drive cannot stay on show.
    EXPECT_EQ(f.boxes.GetText(Box::Text5), "");
    EXPECT_EQ(f.boxes.GetText(Box::Text8), "unknown");
    // A failed CD-TEXT read shows the same words as a disc without CD-TEXT; the error itself goes
    // to the trace.
    EXPECT_EQ(f.boxes.GetText(Box::Text9), "No CD-TEXT available on this disc...");
    // Shared by the three trace lines. Unlike the text in Text2, these end with the number of
    // attempts.
    const std::string values =
        " CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A Qualifier=0 (Not Ready: "
        "Medium not present), 1 attempt";
    EXPECT_EQ(f.trace.lines,
              (std::vector<std::string>{
                  "---start---", "CDROM  HA:0  ID:3  LU:0", "ReadTOC: error in IO" + values,
                  "Inquiry: error in IO" + values, "CD-Text: error in IO" + values}));
}

// A drive says "no CD-TEXT here" by refusing the request as illegal: that read did not fail.
// Any other failure of any of the three, or a TOC reply that cannot be read, did.
TEST(ReadSequence, TheRunEndsReadOnlyWhenEveryReadSucceeded) {
    // Fails a command with the given sense key. Code 0x24, an invalid field in the CDB, is the
    // same in all rows, so the key alone separates a refusal (5) from a drive that is not ready
    // (2).
    const auto fail = [](aspi::SRB_ExecSCSICmd& block, std::uint8_t senseKey) {
        block.SRB_TargStat = aspi::STATUS_CHKCOND;
        block.SenseArea[0] = 0x70;
        block.SenseArea[2] = senseKey;
        block.SenseArea[7] = 0x0A;
        block.SenseArea[12] = 0x24;
        aspi::StoreStatus(block, aspi::SS_ERR);
    };
    struct Case {
        const char* name;
        std::uint8_t failingOpcode;
        std::uint8_t failingFormat;
        std::uint8_t senseKey;
        app::RunEnd end;
    };
    const Case cases[] = {
        {"CD-TEXT refused as an illegal request", 0x43, 5, 0x05, app::RunEnd::kRead},
        {"CD-TEXT not ready", 0x43, 5, 0x02, app::RunEnd::kReadFailed},
        {"TOC refused", 0x43, 0, 0x05, app::RunEnd::kReadFailed},
        {"INQUIRY refused", 0x12, 0, 0x05, app::RunEnd::kReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Copied before execute is replaced; the new handler passes on to it the commands that are
        // not meant to fail.
        const auto passing = f.layer.execute;
        f.layer.execute = [&](aspi::SRB_ExecSCSICmd& block) {
            // The opcode alone would not do, as TOC and CD-TEXT are both 0x43. INQUIRY has 0 in
            // CDB byte 2, hence the format 0 in its row.
            if (block.CDBByte[0] == c.failingOpcode && block.CDBByte[2] == c.failingFormat) {
                fail(block, c.senseKey);
            } else {
                passing(block);
            }
        };
        EXPECT_EQ(f.Press(), c.end);
    }
    Fixture cutShort;
    cutShort.layer.execute = [&](aspi::SRB_ExecSCSICmd& block) {
        std::vector<std::uint8_t> toc = TocOneTrack();
        toc[4 + 8 + 2] = 0;  // the lead-out's track number, as a transfer cut short leaves it
        CompleteWith(block, block.CDBByte[0] == 0x43 && block.CDBByte[2] == 0 ? toc : Inquiry());
    };
    // Each command completes without an error here, so the failure has to come from reading the
    // reply. Descriptors are counted from 0, which makes the lead-out number 1.
    EXPECT_EQ(cutShort.Press(), app::RunEnd::kReadFailed);
    EXPECT_EQ(cutShort.boxes.GetText(Box::Text2),
              "TOC: invalid reply (descriptor 1 has track number 0)");
}

// The block starts zeroed, so a name shorter than its array stays terminated. The copy does not
// check lengths, so names must fit. The adapter stays 0, the one on which Fixture has its drive.
aspi::SRB_CdRomAddress NamedCdRom(std::uint8_t target, const std::string& node,
                                  const std::string& group) {
    aspi::SRB_CdRomAddress block{};
    block.SRB_Target = target;
    std::copy(node.begin(), node.end(), block.SRB_DeviceNode.begin());
    std::copy(group.begin(), group.end(), block.SRB_NodeGroup.begin());
    return block;
}

// A user refused the drive learns which node and how to be let in, in Text2 and the trace, not
// a selection timeout.
TEST(ReadSequence, APermissionRefusalNamesTheNodeAndTheWayIn) {
    // Ends inside an open parenthesis; each row adds its own reason and the closing one.
    const std::string values =
        "CmdStatus=4 HaStat=21 TargetStat=0 Sense Key=0 Sense Code=0 "
        "Qualifier=0 (";
    struct Case {
        const char* name;
        std::uint8_t haStat;
        std::vector<aspi::SRB_CdRomAddress> cdRoms;
        std::string text2;
    };
    // The node is picked by address: the first row also lists a drive at target 1, but the message
    // must name /dev/sg1, the node of target 3. An empty group gets the same advice as group root,
    // as there is no group to recommend.
    const Case cases[] = {
        {"a node of group cdrom",
         aspi::HASTAT_NO_PERMISSION,
         {NamedCdRom(1, "/dev/sg0", "disk"), NamedCdRom(3, "/dev/sg1", "cdrom")},
         "TOC: error in IO, " + values +
             "no permission to open /dev/sg1: add your user to group cdrom and log in again)"},
        {"a node only root may open",
         aspi::HASTAT_NO_PERMISSION,
         {NamedCdRom(3, "/dev/sr0", "root")},
         "TOC: error in IO, " + values +
             "no permission to open /dev/sr0: only root may open it; give the drive's nodes to a "
             "group of yours (a udev rule) or run as root)"},
        {"a node whose group is not known",
         aspi::HASTAT_NO_PERMISSION,
         {NamedCdRom(3, "/dev/sg1", "")},
         "TOC: error in IO, " + values +
             "no permission to open /dev/sg1: only root may open it; give the drive's nodes to a "
             "group of yours (a udev rule) or run as root)"},
        {"a layer that names no node",
         aspi::HASTAT_NO_PERMISSION,
         {},
         "TOC: error in IO, " + values + "no permission to open the device node)"},
        {"the kernel refusing the command",
         aspi::HASTAT_KERNEL_REFUSED,
         {NamedCdRom(3, "/dev/sg1", "cdrom")},
         "TOC: error in IO, CmdStatus=4 HaStat=20 TargetStat=0 Sense Key=0 Sense Code=0 "
         "Qualifier=0 (permission refused by the kernel for /dev/sg1: only root may send this "
         "command)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.layer.cdRoms = c.cdRoms;
        // Only the host adapter status is set. Target status and sense stay 0, so the reason shown
        // can come from HaStat alone.
        f.layer.execute = [&c](aspi::SRB_ExecSCSICmd& block) {
            block.SRB_HaStat = c.haStat;
            aspi::StoreStatus(block, aspi::SS_ERR);
        };
        EXPECT_EQ(f.Press(), app::RunEnd::kReadFailed);
        EXPECT_EQ(f.boxes.GetText(Box::Text2), c.text2);
        // From "CmdStatus" on, the trace line equals the text of Text2; before it, the prefix
        // differs and a space stands in place of the comma.
        EXPECT_NE(std::find(f.trace.lines.begin(), f.trace.lines.end(),
                            "ReadTOC: error in IO " + c.text2.substr(c.text2.find("CmdStatus"))),
                  f.trace.lines.end());
    }
}

}  // namespace
