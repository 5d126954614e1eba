// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/bus_file/cue_bus.h"

#include <utility>

#include "shim/emulated/bus_file/cue_disc.h"
#include "shim/emulated/bus_file/drive_file.h"
#include "wire/srb.h"

namespace shim {

// Builds a whole bus around one CUE sheet: a drive with default settings is made first, the sheet
// is read into a disc, and the disc goes into the drive before the drive moves into the only
// adapter.
std::variant<BusDescription, std::string> ReadCueSheetBus(const std::filesystem::path& sheet,
                                                          std::ostream& notices) {
    const DriveContext context{sheet, notices, DeviceName(0, 0, 0)};
    LoadFault unused;  // the defaults of a drive read no JSON
    DriveDescription drive = ReadDrive(nullptr, aspi::DTYPE_CDROM, "", unused, context);
    auto disc = ReadCueSheetDisc(sheet, CueDiscSettings{}, context);
    if (auto* fault = std::get_if<std::string>(&disc)) {
        return std::move(*fault);
    }
    drive.disc = std::get<DiscDescription>(std::move(disc));
    BusDescription bus;
    bus.adapters.emplace_back();
    bus.adapters.back().devices.push_back(DeviceDescription{0, 0, std::move(drive)});
    bus.adapterCount = 1;
    // Status 1 in bits 8 to 15 and one adapter in the low byte: 0x0101.
    bus.supportWord = 1U << 8 | bus.adapterCount;
    return bus;
}

}  // namespace shim
