// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/bus_file/bus_file.h"

#include <set>
#include <utility>

#include "shim/emulated/bus_file/drive_file.h"
#include "shim/emulated/bus_file/json_document.h"
#include "shim/emulated/bus_file/json_fields.h"
#include "shim/emulated/media/bounded_file.h"
#include "text/escape.h"

namespace shim {
namespace {

using Json = nlohmann::json;

// Loads a bus file in stages: a bounded read, a JSON parse, then a descent from ReadBus through
// ReadAdapter and ReadDevice to ReadDrive. The descent shares one LoadFault, and the loops over
// adapters and devices stop once it is set. The functions on the way still return what they have
// built so far, so ReadBusFile decides the outcome by testing the fault at the end and dropping
// the bus if it is set. Place carries down what a device needs for its notices and its drive's
// context.
constexpr std::size_t kHostTextLength = 16;  // HA_ManagerId and HA_Identifier
constexpr std::int64_t kMaxAdapters = 255;   // SRB_HaId is a byte

struct Place {
    const std::filesystem::path& busFile;
    std::ostream& notices;
    std::size_t adapter;
};

DeviceDescription ReadDevice(const Json& value, const std::string& pointer, LoadFault& fault,
                             const Place& place) {
    ObjectReader reader(value, pointer, fault);
    DeviceDescription device;
    if (!reader.Has("target")) {
        reader.Fail("target", "is missing");
    }
    if (!reader.Has("type")) {
        reader.Fail("type", "is missing");
    }
    device.target = static_cast<std::uint8_t>(reader.Integer("target", 0, 15, 0));
    device.lun = static_cast<std::uint8_t>(reader.Integer("lun", 0, 7, 0));
    const auto type = static_cast<std::uint8_t>(reader.Integer("type", 0, 31, 0));
    // The drive is read only when nothing has failed so far, because its notices name the device
    // by target and LUN and its type is passed on. Without a "drive" key, ReadDrive gets a null
    // pointer.
    if (!fault.Failed()) {
        const DriveContext context{place.busFile, place.notices,
                                   DeviceName(place.adapter, device.target, device.lun)};
        device.drive =
            ReadDrive(reader.Take("drive"), type, reader.PointerOf("drive"), fault, context);
    }
    reader.RejectUnknownKeys();
    return device;
}

AdapterDescription ReadAdapter(const Json& value, const std::string& pointer, LoadFault& fault,
                               const Place& place) {
    ObjectReader reader(value, pointer, fault);
    AdapterDescription adapter;
    adapter.inquiry = reader.Bool("inquiry", adapter.inquiry);
    adapter.scsiId = static_cast<std::uint8_t>(reader.Integer("scsiId", 0, 15, adapter.scsiId));
    adapter.managerId = reader.Text("managerId", kHostTextLength).value_or(adapter.managerId);
    adapter.identifier = reader.Text("identifier", kHostTextLength).value_or(adapter.identifier);
    if (const Json* devices = reader.Array("devices"); devices != nullptr) {
        std::set<std::pair<int, int>> places;
        for (std::size_t i = 0; i < devices->size() && !fault.Failed(); ++i) {
            const std::string devicePointer = reader.PointerOf("devices") + "/" + std::to_string(i);
            DeviceDescription device = ReadDevice((*devices)[i], devicePointer, fault, place);
            // The set holds each target and LUN pair seen on this adapter: a second target 3 LUN 0
            // finds its pair present, emplace reports false and the bus fails. The same pair on
            // another adapter is accepted, since each adapter has its own set.
            if (!fault.Failed() && !places.emplace(device.target, device.lun).second) {
                fault.Set(devicePointer, "target " + std::to_string(device.target) + " LUN " +
                                             std::to_string(device.lun) +
                                             " is already taken on this adapter");
            }
            adapter.devices.push_back(std::move(device));
        }
    }
    reader.RejectUnknownKeys();
    return adapter;
}

BusDescription ReadBus(const Json& document, LoadFault& fault, const std::filesystem::path& busFile,
                       std::ostream& notices) {
    ObjectReader reader(document, "", fault);
    BusDescription bus;
    bus.present = reader.Bool("present", true);
    if (const Json* adapters = reader.Array("adapters"); adapters != nullptr) {
        // An overlong list sets the fault first, so the loop below builds none of it.
        if (static_cast<std::int64_t>(adapters->size()) > kMaxAdapters) {
            reader.Fail("adapters", "has more than " + std::to_string(kMaxAdapters) + " adapters");
        }
        for (std::size_t i = 0; i < adapters->size() && !fault.Failed(); ++i) {
            bus.adapters.push_back(
                ReadAdapter((*adapters)[i], reader.PointerOf("adapters") + "/" + std::to_string(i),
                            fault, Place{busFile, notices, i}));
        }
    }
    const auto status = reader.Integer("supportStatus", 0, 255, 1);
    // The count defaults to the number of adapters listed, but the file may state another, and the
    // two are not compared.
    bus.adapterCount = static_cast<std::uint8_t>(
        reader.Integer("adapterCount", 0, 255, static_cast<std::int64_t>(bus.adapters.size())));
    // Status 1 with two adapters gives 1 << 8 | 2, which is 0x0102: the status in the second byte,
    // the count in the lowest.
    bus.supportWord = static_cast<std::uint32_t>(status) << 8 | bus.adapterCount;
    if (reader.Has("supportWord")) {
        if (reader.Has("supportStatus") || reader.Has("adapterCount")) {
            reader.Fail("supportWord",
                        "cannot be given together with supportStatus or adapterCount");
        }
        // The whole word replaces the composed one. adapterCount keeps the number of listed
        // adapters, so it may differ from the word's low byte.
        bus.supportWord = static_cast<std::uint32_t>(
            reader.Integer("supportWord", 0, 0xFFFFFFFF, bus.supportWord));
    }
    reader.RejectUnknownKeys();
    return bus;
}

}  // namespace

std::variant<BusDescription, std::string> ReadBusFile(const std::filesystem::path& path,
                                                      std::ostream& notices) {
    const std::string name = "bus file " + path.string() + ": ";
    auto bytes = ReadBoundedFile(path, kMaxBusFileBytes);
    if (const auto* reason = std::get_if<std::string>(&bytes)) {
        // The path and the reason are escaped together, which keeps the returned text to one line.
        return text::EscapedForOutput(name + *reason);
    }
    auto document = ParseJsonDocument(std::get<std::vector<std::uint8_t>>(bytes));
    if (const auto* reason = std::get_if<std::string>(&document)) {
        return text::EscapedForOutput(name + *reason);
    }
    LoadFault fault;
    BusDescription bus = ReadBus(std::get<Json>(document), fault, path, notices);
    if (fault.Failed()) {
        return text::EscapedForOutput(name + fault.Message());
    }
    return bus;
}

}  // namespace shim
