// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/low_memory.h"
#include "shim/srb_dispatch.h"
#include "wire/block_fields.h"
#include "wire/srb.h"

namespace {

// A backend with only CD-ROM devices to name.
class NamedDrives final : public shim::Backend {
  public:
    // A drive's place in the vector is the index that CdRom answers to, and so the SRB_Index the
    // tests put in their blocks.
    explicit NamedDrives(std::vector<shim::CdRomEntry> drives) : m_drives(std::move(drives)) {}

    [[nodiscard]] bool Present() const override { return true; }
    [[nodiscard]] std::uint32_t SupportInfo() override { return 0x0101; }
    shim::AdapterAnswer InquireAdapter(std::uint8_t) override { return {}; }
    shim::DeviceAnswer DeviceType(std::uint8_t, std::uint8_t, std::uint8_t) override { return {}; }
    // Hands out the entry whole, group included, even when withNodeGroup is false. An empty group
    // in the block is therefore the work of Dispatch, not of this backend.
    [[nodiscard]] std::optional<shim::CdRomEntry> CdRom(std::size_t index,
                                                        bool withNodeGroup) override {
        // An index past the end returns before groupAsked is written, so the record covers only
        // lookups that found a drive.
        if (index >= m_drives.size()) {
            return std::nullopt;
        }
        groupAsked = withNodeGroup;
        return m_drives[index];
    }
    // Drops the completion without running it, so a command started here would never finish; the
    // tests on this backend send only SC_GET_CDROM_ADDRESS.
    void StartCommand(const shim::ScsiCommand&, shim::Completion) override {}

    // The withNodeGroup of the latest successful lookup. Empty means no drive was looked up, which
    // differs from a lookup that declined the group.
    std::optional<bool> groupAsked;

  private:
    std::vector<shim::CdRomEntry> m_drives;
};

// Reads up to the first NUL, so the field must contain one.
std::string FieldText(const auto& field) {
    return std::string(field.data());
}

// The node and its group reach the block NUL-terminated; a name too long for its field would be
// another name once cut, so it stays empty.
TEST(Dispatch, GetCdRomAddressNamesTheNodeAndItsGroupWhenTheyFit) {
    // One character short of the capacity is the longest name that still leaves room for the NUL.
    // The third drive below adds one more to each name, which fills the field exactly and must
    // come back empty.
    const std::string longestNode(aspi::kNodeNameCapacity - 1, 'n');
    const std::string longestGroup(aspi::kGroupNameCapacity - 1, 'g');
    NamedDrives backend({{0, 3, std::nullopt, "/dev/sg1", "cdrom"},
                         {1, 0, std::nullopt, longestNode, longestGroup},
                         {1, 1, std::nullopt, longestNode + "n", longestGroup + "g"}});
    struct Case {
        std::uint8_t index;
        std::string node;
        std::string group;
    };
    const Case cases[] = {
        {0, "/dev/sg1", "cdrom"},
        {1, longestNode, longestGroup},
        {2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        aspi::SRB_CdRomAddress block{};
        block.SRB_Cmd = aspi::SC_GET_CDROM_ADDRESS;
        block.SRB_Index = c.index;
        // Filled with something other than zero so that the terminator and the empty names have to
        // be written by Dispatch; in a zeroed block an untouched field would pass as well.
        block.SRB_DeviceNode.fill('x');
        block.SRB_NodeGroup.fill('x');
        // A name that does not fit is no failure: index 2 completes like the others, only with
        // empty names.
        EXPECT_EQ(shim::Dispatch(backend, &block), aspi::SS_COMP);
        EXPECT_EQ(block.SRB_DeviceNode.back(), '\0');
        EXPECT_EQ(block.SRB_NodeGroup.back(), '\0');
        EXPECT_EQ(FieldText(block.SRB_DeviceNode), c.node);
        EXPECT_EQ(FieldText(block.SRB_NodeGroup), c.group);
    }
}

// The group is looked up in the system's database; a caller that wants only addresses is spared
// that, and gets no group even from a backend that gives one.
TEST(Dispatch, GetCdRomAddressWithoutTheNodeGroupDoesNotAskForIt) {
    NamedDrives backend({{0, 3, std::nullopt, "/dev/sg1", "cdrom"}});
    for (const bool withGroup : {true, false}) {
        SCOPED_TRACE(withGroup);
        aspi::SRB_CdRomAddress block{};
        block.SRB_Cmd = aspi::SC_GET_CDROM_ADDRESS;
        block.SRB_Flags = withGroup ? 0 : aspi::SRB_NO_NODE_GROUP;
        EXPECT_EQ(shim::Dispatch(backend, &block), aspi::SS_COMP);
        // An empty optional equals neither true nor false, so this also proves that the backend
        // was asked. Each lookup overwrites the value, so no reset is needed between the two
        // rounds.
        EXPECT_EQ(backend.groupAsked, withGroup);
        EXPECT_EQ(FieldText(block.SRB_DeviceNode), "/dev/sg1");
        EXPECT_EQ(FieldText(block.SRB_NodeGroup), withGroup ? "cdrom" : "");
    }
}

// A user names a drive by either of its nodes: each is asked for in turn, without a group.
TEST(Dispatch, GetCdRomAddressNamesTheNodeAskedFor) {
    // The last two strings are the generic and the block node, and the fourth value is the node
    // the drive is opened by. The second drive has no generic node: asking for it must give an
    // empty name with SS_COMP, not fall back to /dev/sr1.
    NamedDrives backend({{0, 3, std::nullopt, "/dev/sg1", "cdrom", "/dev/sg1", "/dev/sr0"},
                         {0, 4, std::nullopt, "/dev/sr1", "cdrom", "", "/dev/sr1"}});
    struct Case {
        const char* name;
        std::uint8_t index;
        std::uint8_t flags;
        std::uint8_t status;
        std::string node;
    };
    const Case cases[] = {
        {"the node it opens", 0, 0, aspi::SS_COMP, "/dev/sg1"},
        {"the generic node", 0, aspi::SRB_GENERIC_NODE, aspi::SS_COMP, "/dev/sg1"},
        {"the block node", 0, aspi::SRB_BLOCK_NODE, aspi::SS_COMP, "/dev/sr0"},
        {"no generic node without the sg driver", 1, aspi::SRB_GENERIC_NODE, aspi::SS_COMP, ""},
        {"both at once", 0, aspi::SRB_GENERIC_NODE | aspi::SRB_BLOCK_NODE, aspi::SS_INVALID_SRB,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One backend serves all the cases, so an answer left from the case before could otherwise
        // satisfy the check below.
        backend.groupAsked.reset();
        aspi::SRB_CdRomAddress block{};
        block.SRB_Cmd = aspi::SC_GET_CDROM_ADDRESS;
        block.SRB_Index = c.index;
        block.SRB_Flags = c.flags;
        EXPECT_EQ(shim::Dispatch(backend, &block), c.status);
        EXPECT_EQ(block.SRB_Status, c.status);
        EXPECT_EQ(FieldText(block.SRB_DeviceNode), c.node);
        if (c.status == aspi::SS_COMP) {
            // Asking for either node turns the group lookup off without SRB_NO_NODE_GROUP; only
            // the case with no flags gets "cdrom".
            EXPECT_EQ(backend.groupAsked, c.flags == 0);
            EXPECT_EQ(FieldText(block.SRB_NodeGroup), c.flags == 0 ? "cdrom" : "");
        }
    }
}

// A backend whose every command completes at once with the count it is given.
class CountingDrive final : public shim::Backend {
  public:
    explicit CountingDrive(std::uint32_t sent) : m_sent(sent) {}

    [[nodiscard]] bool Present() const override { return true; }
    [[nodiscard]] std::uint32_t SupportInfo() override { return 0x0101; }
    shim::AdapterAnswer InquireAdapter(std::uint8_t) override { return {}; }
    shim::DeviceAnswer DeviceType(std::uint8_t, std::uint8_t, std::uint8_t) override { return {}; }
    [[nodiscard]] std::optional<shim::CdRomEntry> CdRom(std::size_t, bool) override {
        return std::nullopt;
    }
    // Runs done before returning, so the test can read the block right after Dispatch without
    // waiting. The count ignores the size of the command's reply area, which lets a case report
    // more than fits.
    void StartCommand(const shim::ScsiCommand&, shim::Completion done) override {
        shim::ScsiResult result;
        result.status = aspi::SS_COMP;
        result.transferredBytes = m_sent;
        done(result);
    }

  private:
    std::uint32_t m_sent;
};

// The block says how many reply bytes arrived, and never more than its area holds.
TEST(Dispatch, TheTransferCountIsTheBackendsWithinTheArea) {
    struct Case {
        const char* name;
        std::uint32_t sent;
        std::uint32_t counted;
    };
    // The area is 86 bytes, so 12, 0 and 86 pass through unchanged and 1000 is cut to 86.
    const Case cases[] = {
        {"a cut reply", 12, 12},
        {"nothing", 0, 0},
        {"the whole area", 86, 86},
        {"more than the area", 1000, 86},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingDrive drive(c.sent);
        auto allocated = platform::LowMemory::Allocate(86);
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<platform::LowMemory>>(allocated));
        // The span owns nothing: the shared pointer inside allocated keeps the memory alive until
        // the end of the round, past the Dispatch that uses it.
        const std::span<std::byte> area =
            std::get<std::shared_ptr<platform::LowMemory>>(allocated)->Bytes();
        aspi::SRB_ExecSCSICmd block{};
        block.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
        block.SRB_Flags = aspi::SRB_DIR_IN;
        block.SRB_CDBLen = 6;
        // This length is the limit the count is held to.
        block.SRB_BufLen.Set(static_cast<std::uint32_t>(area.size()));
        const auto field = aspi::ToBufferField(area.data());
        ASSERT_TRUE(field.has_value());
        block.SRB_BufPointer.Set(*field);
        shim::Dispatch(drive, &block);
        EXPECT_EQ(aspi::LoadStatus(block), aspi::SS_COMP);
        // The block starts zeroed, so in the "nothing" case a count of 0 alone would not show that
        // it had been set; this field does.
        EXPECT_EQ(block.SRB_HasTransferCount, aspi::kTransferCountSet);
        EXPECT_EQ(block.SRB_TransferCount.Get(), c.counted);
    }
}

}  // namespace
