// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aspi/cdrom_addresses.h"
#include "aspi/failure_words.h"
#include "aspi/permission_words.h"
#include "tests/support/fake_layer.h"

namespace {

using aspi::SenseBytes;

// The words of the library, loaded by the first of them.
TEST(SenseWords, WordsFromTheLibraryOrUnreadable) {
    // One row pairs raw sense bytes with the exact text expected for them; bytes a row does not
    // list are zero.
    struct Case {
        const char* name;
        SenseBytes sense;
        std::string words;
    };
    // Fixed format (70h current, 71h deferred) keeps the key in byte 2, the ASC in byte 12 and the
    // ASCQ in byte 13; descriptor format (72h) keeps them in bytes 1, 2 and 3. So 72 05 24 00
    // reads as key 5, ASC 24h, ASCQ 0. F0h is 70h with the top bit set, which must not change the
    // format found. All-zero bytes give no words, while a key and code behind a zero response code
    // count as unreadable.
    const Case cases[] = {
        {"no medium",
         {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0x00},
         "Not Ready: Medium not present"},
        {"becoming ready, valid bit set",
         {0xF0, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x04, 0x01},
         "Not Ready: Logical unit is in process of becoming ready"},
        {"medium changed, deferred",
         {0x71, 0, 0x06, 0, 0, 0, 0, 0x06, 0, 0, 0, 0, 0x28, 0x00},
         "Unit Attention: Not ready to ready change, medium may have changed"},
        {"descriptor format",
         {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0x00},
         "Illegal Request: Invalid field in cdb"},
        {"vendor-specific code",
         {0x70, 0, 0x03, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x99, 0x42},
         "Medium Error: vendor specific ASC=99, ASCQ=42 (hex)"},
        {"no sense data at all", {}, ""},
        {"descriptor with an additional length beyond SENSE_LEN",
         {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0x20},
         "Illegal Request: Invalid field in cdb"},
        {"neither fixed nor descriptor",
         {0x7F, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0x00},
         "sense data unreadable"},
        {"key and code without a response code",
         {0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3A, 0},
         "sense data unreadable"},
    };
    // The trace carries the row's name into a failure message, because the rows share one
    // assertion and its line would not tell them apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aspi::SenseWords(c.sense), c.words);
    }
}

// CHECK CONDITION promises sense data: all-zero bytes then hold no valid response code.
TEST(SenseWords, AfterCheckConditionNoSenseDataIsUnreadable) {
    // All 14 bytes are zero, so only the status passed beside them can make the results below
    // differ.
    const SenseBytes none{};
    const SenseBytes noMedium = {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0x00};
    EXPECT_EQ(aspi::SenseWords(aspi::STATUS_CHKCOND, none), "sense data unreadable");
    // Without CHECK CONDITION nothing promised sense data, so its absence is no failure to report
    // and the words stay empty.
    EXPECT_EQ(aspi::SenseWords(aspi::STATUS_GOOD, none), "");
    EXPECT_EQ(aspi::SenseWords(aspi::STATUS_BUSY, none), "");
    // With readable bytes the status changes nothing: the words are the same as from the overload
    // that takes the sense bytes alone.
    EXPECT_EQ(aspi::SenseWords(aspi::STATUS_CHKCOND, noMedium), "Not Ready: Medium not present");
}

// Fixed format holds the ASCQ at byte 13: an additional length from 6 on reaches it, and one
// beyond what the 14 bytes of the area hold (drives send 10 and more) still leaves the key, ASC
// and ASCQ inside them.
TEST(SenseWords, FixedFormatIsReadableOnceItsAdditionalLengthReachesTheAscq) {
    // The additional length counts the bytes after byte 7, so the last byte it covers is 7 plus
    // its value.
    struct Case {
        std::uint8_t additionalLength;
        bool readable;
    };
    // The rows sit on both sides of each limit. A length of 5 ends at byte 12 and misses the ASCQ,
    // 6 ends at byte 13 and just reaches it. Likewise 6 fills the 14-byte area exactly, and every
    // larger value, up to FFh, claims more than the area holds and must still be readable.
    const Case cases[] = {{0, false}, {5, false}, {6, true},  {10, true},
                          {13, true}, {14, true}, {15, true}, {0xFF, true}};
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.additionalLength));
        // Only byte 7 varies. The key and codes are present in every row, so an unreadable result
        // can come from the length alone.
        const SenseBytes sense = {0x70, 0, 0x02, 0, 0,    0,   0, c.additionalLength,
                                  0,    0, 0,    0, 0x3A, 0x00};
        EXPECT_EQ(aspi::SenseWords(sense),
                  c.readable ? "Not Ready: Medium not present" : "sense data unreadable");
    }
}

// Without the library a failure still names its key and codes, and why there are no words.
TEST(SenseWords, WithoutTheLibraryTheCodesAndWhy) {
    // The loader gives either the names or a text saying why there are none. That result is handed
    // to SenseWords as its second argument, so this test does not depend on whether the real
    // library is installed.
    const auto missing = aspi::LoadSenseNames("/nonexistent/libsgutils2.so.2");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    // Only the start is compared, because what follows the path is the dynamic loader's own
    // message and differs between systems. The codes are printed in hex without padding, so ASCQ
    // 00h appears as 0.
    EXPECT_THAT(
        aspi::SenseWords({0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0x00}, missing),
        testing::StartsWith("sense key 2, ASC 3A, ASCQ 0 (no words: libsgutils2 "
                            "(/nonexistent/libsgutils2.so.2) cannot be loaded: "
                            "/nonexistent/libsgutils2.so.2: "));
    EXPECT_THAT(aspi::SenseWords({0x72, 0x05, 0x24, 0x01, 0, 0, 0, 0x00}, missing),
                testing::StartsWith("sense key 5, ASC 24, ASCQ 1 (no words: "));
    // Unreadable and absent sense data have no codes to look up, so the missing library is not
    // mentioned and the results equal those with the library.
    EXPECT_EQ(aspi::SenseWords({0x7F, 0, 0x02}, missing), "sense data unreadable");
    EXPECT_EQ(aspi::SenseWords({}, missing), "");

    // The C math library does load but has no sense tables, which takes the loader past opening
    // the file to its second kind of failure, with a text of its own.
    const auto other = aspi::LoadSenseNames("libm.so.6");
    ASSERT_TRUE(std::holds_alternative<std::string>(other));
    EXPECT_THAT(std::get<std::string>(other),
                testing::StartsWith("libsgutils2 (libm.so.6) lacks its sense tables: "));
}

// Success gives an empty string, so a caller can tell from the words alone that the host reported
// nothing. A value with no words of its own is still shown, as its number in hex: 0x42 gives 42,
// not 66.
TEST(HostStatusWords, NamesTheHostStatusesOfTheLayer) {
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_OK), "");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_SEL_TO), "selection timeout");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_COMMAND_TIMEOUT), "command timeout");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_REFUSED),
              "permission refused by the kernel");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_NO_PERMISSION),
              "no permission to open the device node");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_INVALID),
              "request rejected by the kernel as invalid");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_NO_MEMORY),
              "no kernel memory for the request");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_NO_DEVICE), "device gone");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_NOT_SCSI),
              "device node takes no SCSI commands");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_BUSY), "device busy");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_IO_ERROR),
              "input/output error in the kernel");
    EXPECT_EQ(aspi::HostStatusWords(aspi::HASTAT_KERNEL_FAILED),
              "request not issued by the kernel");
    EXPECT_EQ(aspi::HostStatusWords(0x42), "host status 42");
}

// The node's words answer a permission refusal only; any other failure's words are the host
// status's own.
TEST(PermissionWords, NameTheNodeOnlyForAPermissionRefusal) {
    // The path appears in both refusals, the group only where joining it would help: when the node
    // could not be opened.
    const aspi::DeviceNode node{"/dev/sg1", "cdrom"};
    // The empty rows matter as much as the texts: a timeout or a success must not be given advice
    // about permissions.
    const struct {
        const char* name;
        std::uint8_t haStat;
        std::string words;
    } cases[] = {
        {"no permission to open it", aspi::HASTAT_NO_PERMISSION,
         "no permission to open /dev/sg1: add your user to group cdrom and log in again"},
        {"the kernel refusing the command", aspi::HASTAT_KERNEL_REFUSED,
         "permission refused by the kernel for /dev/sg1: only root may send this command"},
        {"a selection timeout", aspi::HASTAT_SEL_TO, ""},
        {"a command timeout", aspi::HASTAT_COMMAND_TIMEOUT, ""},
        {"success", aspi::HASTAT_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aspi::PermissionWords(c.haStat, node), c.words);
    }
}

// Builds one CD-ROM entry as the fake layer will report it. The kernel numbers count only when
// kernelKnown is true; by default the flag is 0 and the entry stands for an emulated drive. No
// channel is set here, and the expected lines show it as 0.
aspi::SRB_CdRomAddress CdRom(std::uint8_t adapter, std::uint8_t target, bool kernelKnown = false,
                             std::uint32_t host = 0, std::uint32_t kernelTarget = 0,
                             std::uint32_t lun = 0) {
    aspi::SRB_CdRomAddress block{};
    block.SRB_HaId = adapter;
    block.SRB_Target = target;
    block.SRB_HasKernelAddress = kernelKnown ? 1 : 0;
    block.SRB_KernelHost.Set(host);
    block.SRB_KernelTarget.Set(kernelTarget);
    block.SRB_KernelLun.Set(lun);
    return block;
}

// The chosen drive is adapter 0, target 2 in every case. Its kernel address gets a line of its
// own, and the remaining drives share a second line. Either line is left out when it would have
// nothing to say.
TEST(TraceCdRomAddresses, NamesTheChosenDrivesKernelAddressAndTheOtherDrives) {
    struct Case {
        const char* name;
        std::vector<aspi::SRB_CdRomAddress> cdRoms;
        std::vector<std::string> lines;
    };
    // In the first case the chosen drive is the second entry, so it must be found by its address
    // and not by its position. Its numbers 2, 9 and 0 become 2:0:9:0, and it is not repeated among
    // the others. Emulated drives are listed without the part in parentheses.
    const Case cases[] = {
        {"three real drives",
         {CdRom(0, 1, true, 2, 0, 1), CdRom(0, 2, true, 2, 9, 0), CdRom(1, 1, true, 3, 0, 1)},
         {"Kernel address 2:0:9:0 (host:channel:target:LUN)",
          "Other CD-ROM drives: HA:0 ID:1 (2:0:0:1), HA:1 ID:1 (3:0:0:1)"}},
        {"one real drive",
         {CdRom(0, 2, true, 2, 9, 0)},
         {"Kernel address 2:0:9:0 (host:channel:target:LUN)"}},
        {"emulated drives have no kernel address",
         {CdRom(0, 2), CdRom(1, 4)},
         {"Other CD-ROM drives: HA:1 ID:4"}},
        {"a layer that does not know the command", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Layer and trace are new for each case, so lines recorded for one cannot appear in the
        // next.
        testing_support::FakeLayer layer;
        layer.cdRoms = c.cdRoms;
        testing_support::RecordingTrace trace;
        aspi::TraceCdRomAddresses(layer, aspi::DeviceLocation{0, 2}, trace);
        EXPECT_EQ(trace.lines, c.lines);
    }
}

}  // namespace
