// SPDX-License-Identifier: GPL-3.0-or-later
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/sysfs_scan.h"
#include "tests/support/fake_sysfs.h"

namespace {

using shim::ScannedAdapter;
using shim::ScanScsiDevices;

// "host:channel procName [target:lun/type/sg/block ...]" per adapter, to compare whole scans.
std::vector<std::string> Describe(const std::vector<ScannedAdapter>& adapters) {
    std::vector<std::string> lines;
    for (const ScannedAdapter& adapter : adapters) {
        std::ostringstream line;
        // An adapter without a driver name leaves two spaces in a row before its first device, and
        // a missing node leaves nothing after its slash. Expected strings must keep both.
        line << adapter.host << ':' << adapter.channel << ' ' << adapter.procName;
        for (const shim::ScannedDevice& device : adapter.devices) {
            // Converted to int so that the type prints as a number; a byte-sized integer would go
            // out as a character.
            line << ' ' << device.target << ':' << device.lun << '/' << int{device.deviceType}
                 << '/' << device.genericNode << '/' << device.blockNode;
        }
        lines.push_back(line.str());
    }
    return lines;
}

// Devices are added out of order, and host 10 would come before 2 if names were sorted as text.
// Host 2 has devices on two channels and so gives two adapters, both with its driver name.
TEST(SysfsScan, NumbersHostsWithGapsAndChannelsInNumericOrder) {
    testing_support::FakeSysfs sysfs;
    sysfs.AddDevice("10:0:0:0", "5\n", "sg4", "sr1");
    sysfs.AddDevice("2:0:3:0", "5\n", "sg3", "sr0");
    sysfs.AddDevice("2:0:0:0", "0\n", "sg0", "sda");
    sysfs.AddDevice("2:0:1:0", "0\n", "sg1");
    sysfs.AddDevice("2:1:0:0", "1\n", "sg2");
    // Has neither a generic node nor a driver name for its host, and must still be listed, with
    // both left empty.
    sysfs.AddDevice("9:0:6:2", "5\n", "", "sr2");
    sysfs.SetProcName(2, "virtio_scsi\n");
    sysfs.SetProcName(10, "ata_piix\n");

    EXPECT_EQ(Describe(ScanScsiDevices(sysfs.Root())),
              (std::vector<std::string>{
                  "2:0 virtio_scsi 0:0/0/sg0/sda 1:0/0/sg1/ 3:0/5/sg3/sr0",
                  "2:1 virtio_scsi 0:0/1/sg2/",
                  "9:0  6:2/5//sr2",
                  "10:0 ata_piix 0:0/5/sg4/sr1",
              }));
}

TEST(SysfsScan, LeavesOutWhatItCannotReportHonestly) {
    struct Case {
        const char* name;
        const char* address;
        const char* typeText;
    };
    // The numeric cases sit just past their limits: 32 is the first value that needs six bits, and
    // 4294967296 is 2 to the 32nd. The twenty-digit LUN does not even fit 64 bits, so the
    // conversion itself has to notice the overflow. Text such as 5x must be refused whole and not
    // read as 5.
    const Case cases[] = {
        {"type with junk after the number", "0:0:1:0", "5x\n"},
        {"type that is not a number", "0:0:2:0", "cdrom\n"},
        {"empty type", "0:0:3:0", ""},
        {"type beyond five bits", "0:0:4:0", "32\n"},
        {"negative type", "0:0:5:0", "-1\n"},
        {"target beyond 32 bits", "0:0:4294967296:0", "5\n"},
        {"LUN beyond 32 bits", "0:0:6:4294967296", "5\n"},
        {"LUN beyond 64 bits", "0:0:6:99999999999999999999", "5\n"},
        {"address with three parts", "0:0:7", "5\n"},
        {"address with five parts", "0:0:7:0:0", "5\n"},
        {"address with a sign", "0:0:+7:0", "5\n"},
        {"not an address", "power", "5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FakeSysfs sysfs;
        sysfs.AddDevice("0:0:0:0", "5\n", "sg0");
        // Shares the tree with a good device and has a node of its own, so if it were accepted it
        // would show up in the comparison, and a scan that gave up on it would lose sg0.
        sysfs.AddDevice(c.address, c.typeText, "sg1");
        EXPECT_EQ(Describe(ScanScsiDevices(sysfs.Root())),
                  (std::vector<std::string>{"0:0  0:0/5/sg0/"}));
    }
}

TEST(SysfsScan, DropsAVanishedDeviceAndTheAdapterItLeavesEmpty) {
    testing_support::FakeSysfs sysfs;
    sysfs.AddDevice("0:0:0:0", "5\n", "sg0");
    sysfs.AddDevice("1:0:0:0", "0\n", "sg1");
    sysfs.AddDevice("1:0:2:0", "0\n", "sg2");
    sysfs.AddDevice("3:0:0:0", "5\n", "sg3");
    // Host 1 keeps its other device and stays; host 0 loses its only one below, so its adapter
    // must go as well.
    sysfs.RemoveDevice("1:0:2:0");
    sysfs.RemoveDevice("0:0:0:0");

    EXPECT_EQ(Describe(ScanScsiDevices(sysfs.Root())),
              (std::vector<std::string>{"1:0  0:0/0/sg1/", "3:0  0:0/5/sg3/"}));
}

TEST(SysfsScan, ReadsProcNameOnlyUpToItsFirstLineAndALimit) {
    struct Case {
        const char* name;
        std::string procName;
        std::string expected;
    };
    // The last case keeps the first 64 of 100000 characters, so an overlong name is cut and
    // neither refused nor returned whole.
    const Case cases[] = {
        {"second line ignored", "ahci\nrest\n", "ahci"},
        {"no newline", "ahci", "ahci"},
        {"endless line cut at the limit", std::string(100000, 'a'), std::string(64, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FakeSysfs sysfs;
        sysfs.AddDevice("0:0:0:0", "5\n", "sg0");
        sysfs.SetProcName(0, c.procName);
        const std::vector<ScannedAdapter> adapters = ScanScsiDevices(sysfs.Root());
        // Must stop the test on a mismatch, because the next line indexes the first adapter and an
        // empty vector has none.
        ASSERT_EQ(adapters.size(), 1u);
        EXPECT_EQ(adapters[0].procName, c.expected);
    }
}

TEST(SysfsScan, FindsNothingWithoutTheScsiClass) {
    testing_support::FakeSysfs sysfs;
    // Takes away the class directory but leaves the root, while the last check uses a root that
    // does not exist. Both must give an empty list; an exception would fail the test.
    std::filesystem::remove_all(sysfs.Root() / "class");
    EXPECT_TRUE(ScanScsiDevices(sysfs.Root()).empty());
    EXPECT_TRUE(ScanScsiDevices(sysfs.Root() / "missing").empty());
}

}  // namespace
