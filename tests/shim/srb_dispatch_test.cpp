// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/srb_dispatch.h"
#include "wire/srb.h"

namespace {

// A backend with only CD-ROM devices to name.
class NamedDrives final : public shim::Backend {
  public:
    explicit NamedDrives(std::vector<shim::CdRomEntry> drives) : m_drives(std::move(drives)) {}

    [[nodiscard]] bool Present() const override { return true; }
    [[nodiscard]] std::uint32_t SupportInfo() override { return 0x0101; }
    shim::AdapterAnswer InquireAdapter(std::uint8_t) override { return {}; }
    shim::DeviceAnswer DeviceType(std::uint8_t, std::uint8_t, std::uint8_t) override { return {}; }
    [[nodiscard]] std::optional<shim::CdRomEntry> CdRom(std::size_t index,
                                                        bool withNodeGroup) override {
        if (index >= m_drives.size()) {
            return std::nullopt;
        }
        groupAsked = withNodeGroup;
        return m_drives[index];
    }
    void StartCommand(const shim::ScsiCommand&, shim::Completion) override {}

    std::optional<bool> groupAsked;

  private:
    std::vector<shim::CdRomEntry> m_drives;
};

std::string FieldText(const auto& field) {
    return std::string(field.data());
}

// The node and its group reach the block NUL-terminated; a name too long for its field would be
// another name once cut, so it stays empty.
TEST(Dispatch, GetCdRomAddressNamesTheNodeAndItsGroupWhenTheyFit) {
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
        block.SRB_DeviceNode.fill('x');
        block.SRB_NodeGroup.fill('x');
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
        EXPECT_EQ(backend.groupAsked, withGroup);
        EXPECT_EQ(FieldText(block.SRB_DeviceNode), "/dev/sg1");
        EXPECT_EQ(FieldText(block.SRB_NodeGroup), withGroup ? "cdrom" : "");
    }
}

}  // namespace
