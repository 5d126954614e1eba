// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aspi/cdrom_addresses.h"
#include "aspi/drive_by_name.h"
#include "tests/support/fake_layer.h"
#include "tests/support/temp_directory.h"

namespace {

// Checks how CD-ROM drives get their kernel addresses and device nodes from a layer, and how a
// name a user gives is matched to one of them. The listing test fills a fake layer with address
// blocks and node pairs, has ListCdRoms turn them into names, then passes that result to NamesOf.
// The lookup tests start from lists written by hand, so FindDriveByName is tried without any
// layer. Links, a FIFO and a plain file in a temporary directory supply the names that need a file
// system.
aspi::SRB_CdRomAddress Listed(std::uint8_t adapter, std::uint8_t target, bool real,
                              std::uint32_t kernelTarget = 0) {
    // Zeroed, so the parts not set below stay 0: kernel host 2 and kernel target 9 come out as
    // "2:0:9:0".
    aspi::SRB_CdRomAddress block{};
    block.SRB_HaId = adapter;
    block.SRB_Target = target;
    // This flag alone says whether there is a kernel address. The host is set to 2 even without
    // it, and the test still expects no address then.
    block.SRB_HasKernelAddress = real ? 1 : 0;
    block.SRB_KernelHost.Set(2);
    block.SRB_KernelTarget.Set(kernelTarget);
    return block;
}

// The layer names each node when asked for it; a drive without the sg driver has no generic one.
TEST(ListCdRoms, NamesEachDrivesKernelAddressAndBothNodes) {
    testing_support::FakeLayer layer;
    // The second drive is target 3 to ASPI but target 9 to the kernel, so an address built from
    // the wrong number would show.
    layer.cdRoms = {Listed(0, 1, true, 1), Listed(0, 3, true, 9), Listed(1, 0, false)};
    // One pair for each drive above, in the same order: generic node first, then block node.
    layer.cdRomNodes = {{"/dev/sg1", "/dev/sr0"}, {"", "/dev/sr1"}, {"", ""}};
    const std::vector<aspi::CdRomNames> listed = aspi::ListCdRoms(layer);
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(listed[0].kernelAddress, "2:0:1:0");
    EXPECT_EQ(listed[0].genericNode, "/dev/sg1");
    EXPECT_EQ(listed[0].blockNode, "/dev/sr0");
    EXPECT_EQ(listed[1].kernelAddress, "2:0:9:0");
    EXPECT_EQ(listed[1].genericNode, "");
    EXPECT_EQ(listed[1].blockNode, "/dev/sr1");
    EXPECT_EQ(listed[2].kernelAddress, std::nullopt);

    // Every location in its order, one the layer does not list without names.
    const aspi::DeviceLocation locations[] = {{0, 3, 0}, {0, 5, 0}, {0, 1, 0}};
    const std::vector<aspi::CdRomNames> names = aspi::NamesOf(listed, locations);
    ASSERT_EQ(names.size(), 3U);
    EXPECT_EQ(names[0].blockNode, "/dev/sr1");
    // A location that is not listed still keeps its place in the result, so the answers line up
    // with the locations asked for.
    EXPECT_EQ(names[1].location.target, 5);
    EXPECT_EQ(names[1].kernelAddress, std::nullopt);
    EXPECT_EQ(names[1].blockNode, "");
    EXPECT_EQ(names[2].genericNode, "/dev/sg1");
}

// Device nodes every Linux system has stand in for the drives' own: they are compared by what
// device they are, never opened. A FIFO among the names would hang an open.
TEST(FindDriveByName, FindsTheDriveANodeALinkOrAKernelAddressNames) {
    const testing_support::TempDirectory directory;
    // Canonical, so that the words name each path as given.
    const std::filesystem::path dir = std::filesystem::canonical(directory.Path());
    std::filesystem::create_symlink("/dev/full", dir / "cdrom");
    std::filesystem::create_symlink(dir / "cdrom", dir / "by-id");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    std::filesystem::create_symlink("/dev/urandom", dir / "random");
    const std::string file = directory.Write("file", "not a node").string();
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // Targets 1 and 3 tell which entry was found. The second has an empty node name, which must
    // neither match nor stop the search.
    const std::vector<aspi::CdRomNames> listed = {
        {{0, 1, 0}, "2:0:1:0", "/dev/null", "/dev/zero"},
        {{0, 3, 0}, "2:0:3:0", "", "/dev/full"},
    };
    struct Case {
        const char* name;
        std::string given;
        int target;  // -1: none found
        std::string problem;
    };
    const std::string none = "no CD-ROM device found at ";
    // Four numbers are compared as numbers, so 03 equals 3, and are not tried as a path when no
    // drive has them. Three numbers are looked up as a file. For a link, the message adds the path
    // it leads to.
    const Case cases[] = {
        {"the block node", "/dev/null", 1, ""},
        {"the generic node", "/dev/zero", 1, ""},
        {"a link to a node", (dir / "cdrom").string(), 3, ""},
        {"a link to a link", (dir / "by-id").string(), 3, ""},
        {"a kernel address", "2:0:3:0", 3, ""},
        {"a kernel address with a leading zero", "2:0:03:0", 3, ""},
        {"a kernel address no drive has", "2:0:9:0", -1,
         "no CD-ROM device found at kernel address 2:0:9:0"},
        {"another device's node", "/dev/urandom", -1,
         none + "/dev/urandom: character device 1:9 is the node of no CD-ROM drive"},
        {"a link to another device's node", (dir / "random").string(), -1,
         none + (dir / "random").string() +
             " (/dev/urandom): character device 1:9 is the node of no CD-ROM drive"},
        {"a regular file", file, -1, none + file + ": a regular file, not a device node"},
        {"a directory", dir.string(), -1, none + dir.string() + ": a directory, not a device node"},
        {"a FIFO", fifo, -1, none + fifo + ": a FIFO, not a device node"},
        {"nothing there", (dir / "sr9").string(), -1,
         none + (dir / "sr9").string() + ": No such file or directory"},
        {"a link to nothing", (dir / "dangling").string(), -1,
         none + (dir / "dangling").string() + ": No such file or directory"},
        {"three numbers are a path", "2:0:3", -1, none + "2:0:3: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const aspi::NamedDrive named = aspi::FindDriveByName(listed, c.given);
        EXPECT_FALSE(named.emulated);
        if (c.target < 0) {
            EXPECT_FALSE(named.drive);
            EXPECT_EQ(named.problem, c.problem);
            continue;
        }
        // Stops the test when no drive was found, since the next line reads through the result.
        ASSERT_TRUE(named.drive) << named.problem;
        EXPECT_EQ(named.drive->location.target, c.target);
    }
}

// The emulated bus's drives have neither nodes nor kernel addresses: no name can find one.
TEST(FindDriveByName, SaysThatEmulatedDrivesHaveNoNodes) {
    const std::vector<aspi::CdRomNames> listed = {{{0, 3, 0}}, {{1, 6, 0}}};
    // "0:0:3:0" resembles the first drive's adapter 0 and target 3, yet an ASPI location must not
    // pass for a kernel address.
    for (const char* given : {"/dev/sr0", "0:0:3:0"}) {
        SCOPED_TRACE(given);
        const aspi::NamedDrive named = aspi::FindDriveByName(listed, given);
        EXPECT_FALSE(named.drive);
        EXPECT_TRUE(named.emulated);
        EXPECT_EQ(named.problem,
                  "the drives of the emulated bus have no device nodes and no kernel addresses");
    }
}

}  // namespace
