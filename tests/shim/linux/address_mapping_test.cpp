// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/address_mapping.h"

namespace {

using shim::ScannedAdapter;
using shim::ScannedDevice;

// Checks how devices the kernel reports are given ASPI addresses, with targets 0 to 7 on an
// adapter and LUN 0 alone. The tests build scanned adapters with Device and pass them to
// MapToAspi; Describe turns the result into one line per adapter for comparison. Precedence is the
// rule to keep: devices at LUN 0 with targets 0 to 7 keep their number, the others then take the
// lowest free one in scan order, and what does not fit goes to extra adapters, listed after the
// scanned ones.
ScannedDevice Device(std::uint32_t target, std::uint32_t lun, std::uint8_t type = 5) {
    return ScannedDevice{target, lun, type, "sg", ""};
}

// "identifier: aspiTarget=H:C:T:L ..." per adapter.
std::vector<std::string> Describe(const std::vector<shim::MappedAdapter>& adapters) {
    std::vector<std::string> lines;
    for (const shim::MappedAdapter& adapter : adapters) {
        std::string line = adapter.identifier + ":";
        for (const shim::MappedDevice& device : adapter.devices) {
            line += " " + std::to_string(device.target) + "=" + std::to_string(device.kernel.host) +
                    ":" + std::to_string(device.kernel.channel) + ":" +
                    std::to_string(device.kernel.target) + ":" + std::to_string(device.kernel.lun);
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(MapToAspi, EveryDeviceGetsATargetOfZeroToSevenAtLunZero) {
    struct Case {
        const char* name;
        std::vector<ScannedAdapter> scanned;
        std::vector<std::string> mapped;
    };
    // In the third case LUN 2 of target 1 is scanned before target 2, yet it gets 3, because 0, 1
    // and 2 are held by devices that keep them. In the fourth, target 12 takes the free 0 and is
    // listed before 5: the devices come out by ASPI target, not in scan order.
    const Case cases[] = {
        {"targets 0 to 7 at LUN 0 keep their place",
         {{2, 0, "virtio_scsi", {Device(0, 0, 0), Device(3, 0), Device(7, 0)}}},
         {"virtio_scsi: 0=2:0:0:0 3=2:0:3:0 7=2:0:7:0"}},
        {"a USB bridge with a card reader at LUN 0 and the CD-ROM at LUN 1",
         {{6, 0, "usb-storage", {Device(0, 0, 0), Device(0, 1)}}},
         {"usb-storage: 0=6:0:0:0 1=6:0:0:1"}},
        {"virtio-scsi target 9 behind three disks, and a LUN 2 that comes before it",
         {{2,
           0,
           "virtio_scsi",
           {Device(0, 0, 0), Device(1, 0, 0), Device(1, 2), Device(2, 0, 0), Device(9, 0)}}},
         {"virtio_scsi: 0=2:0:0:0 1=2:0:1:0 2=2:0:2:0 3=2:0:1:2 4=2:0:9:0"}},
        {"a free target below a device that keeps its own",
         {{0, 1, "ata_piix", {Device(5, 0), Device(12, 0)}}},
         {"ata_piix: 0=0:1:12:0 5=0:1:5:0"}},
        {"a full adapter sends the rest to an extra one, in kernel order",
         {{1,
           0,
           "mpt3sas",
           {Device(0, 0, 0), Device(1, 0, 0), Device(2, 0, 0), Device(3, 0, 0), Device(4, 0, 0),
            Device(5, 0, 0), Device(6, 0, 0), Device(7, 0, 0), Device(8, 0), Device(40, 1)}},
          {3, 0, "ahci", {Device(0, 0)}}},
         {"mpt3sas: 0=1:0:0:0 1=1:0:1:0 2=1:0:2:0 3=1:0:3:0 4=1:0:4:0 5=1:0:5:0 6=1:0:6:0 "
          "7=1:0:7:0",
          "ahci: 0=3:0:0:0", "overflow: 0=1:0:8:0 1=1:0:40:1"}},
        {"no devices", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(shim::MapToAspi(c.scanned)), c.mapped);
        EXPECT_EQ(Describe(shim::MapToAspi(c.scanned)), Describe(shim::MapToAspi(c.scanned)))
            << "stable for the same devices";
    }
}

TEST(MapToAspi, NineExtraDevicesFillASecondExtraAdapter) {
    ScannedAdapter adapter{0, 0, "big", {}};
    // Of these 17 devices, targets 0 to 7 keep their place, 8 to 15 fill the first extra adapter,
    // and 16 starts the second one at target 0.
    for (std::uint32_t target = 0; target < 17; ++target) {
        adapter.devices.push_back(Device(target, 0));
    }
    const std::vector<shim::MappedAdapter> mapped = shim::MapToAspi({adapter});
    ASSERT_EQ(mapped.size(), 3u);
    EXPECT_EQ(mapped[1].devices.size(), 8u);
    ASSERT_EQ(mapped[2].devices.size(), 1u);
    EXPECT_EQ(mapped[2].devices[0].target, 0);
    EXPECT_EQ(mapped[2].devices[0].kernel.target, 16u);
}

}  // namespace
