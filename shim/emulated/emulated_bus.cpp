// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/emulated_bus.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>
#include <vector>

#include "shim/command_worker.h"
#include "shim/emulated/bus_file/bus_file.h"
#include "shim/emulated/bus_file/cue_bus.h"
#include "shim/emulated/drive/emulated_drive.h"
#include "wire/srb.h"

namespace shim {
namespace {

// The drive sits behind a pointer because EmulatedDrive holds a reference and atomics and so
// cannot be moved, while a Device must move as its vector grows and as its Adapter is stored.
struct Device {
    std::uint8_t target;
    std::uint8_t lun;
    std::unique_ptr<EmulatedDrive> drive;
};

// The live drives are in `devices`; the device list inside `description` is left empty once the
// bus is built.
struct Adapter {
    AdapterDescription description;
    std::vector<Device> devices;
};

class EmulatedBus final : public Backend {
  public:
    // Takes the description by value so that the drive descriptions can be moved out of it. The
    // drives keep a reference to `notices`, so that stream has to outlive the bus, as the clock
    // does.
    EmulatedBus(BusDescription bus, Clock& clock, std::ostream& notices)
        : m_present(bus.present),
          m_supportWord(bus.supportWord),
          m_adapterCount(bus.adapterCount),
          m_loadedAt(clock.Now()),
          m_worker(clock) {
        for (std::size_t a = 0; a < bus.adapters.size(); ++a) {
            Adapter adapter;
            for (DeviceDescription& device : bus.adapters[a].devices) {
                adapter.devices.push_back(
                    Device{device.target, device.lun,
                           std::make_unique<EmulatedDrive>(std::move(device.drive),
                                                           DeviceName(a, device.target, device.lun),
                                                           notices)});
            }
            // The drive descriptions in this list were moved from above, so it is emptied before
            // the rest of the adapter's description is kept.
            bus.adapters[a].devices.clear();
            adapter.description = std::move(bus.adapters[a]);
            m_adapters.push_back(std::move(adapter));
        }
        // Has to follow the loop, since the list is made from the finished m_adapters.
        m_cdRoms = ListCdRoms();
    }

    [[nodiscard]] bool Present() const override { return m_present; }

    [[nodiscard]] std::uint32_t SupportInfo() override { return m_supportWord; }

    AdapterAnswer InquireAdapter(std::uint8_t adapter) override {
        AdapterAnswer answer;
        // An adapter described without an inquiry fails here as if it were absent, yet DeviceType
        // and StartCommand check just the index and still reach its devices.
        if (adapter >= m_adapters.size() || !m_adapters[adapter].description.inquiry) {
            answer.status = aspi::SS_INVALID_HA;
            return answer;
        }
        const AdapterDescription& described = m_adapters[adapter].description;
        answer.status = aspi::SS_COMP;
        // The count the description states, which is kept apart from m_adapters.size() and need
        // not equal it.
        answer.adapterCount = m_adapterCount;
        answer.scsiId = described.scsiId;
        answer.managerId = described.managerId;
        answer.identifier = described.identifier;
        return answer;
    }

    DeviceAnswer DeviceType(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) override {
        // This check must come before Find, which indexes m_adapters without one of its own.
        if (adapter >= m_adapters.size()) {
            return DeviceAnswer{aspi::SS_INVALID_HA, 0};
        }
        const Device* device = Find(adapter, target, lun);
        if (device == nullptr) {
            return DeviceAnswer{aspi::SS_NO_DEVICE, 0};
        }
        return DeviceAnswer{aspi::SS_COMP, device->drive->Description().deviceType};
    }

    // The drive works out its answer at once on the calling thread; what waits for the due time is
    // the copy into the reply area and the call of `done`. Failed addressing goes through Complete
    // too, with no data and no latency.
    void StartCommand(const ScsiCommand& command, Completion done) override {
        // Read once, before the drive runs, so that the latency counts from the start of the
        // command and the drive's time since load agrees with it.
        const Milliseconds now = m_worker.Time().Now();
        if (command.adapter >= m_adapters.size()) {
            ScsiResult result;
            result.status = aspi::SS_INVALID_HA;
            Complete(now, command.reply, {}, result, std::move(done));
            return;
        }
        Device* device = Find(command.adapter, command.target, command.lun);
        if (device == nullptr) {
            // What a real bus reports when nobody answers the selection.
            ScsiResult result;
            result.status = aspi::SS_ERR;
            result.haStat = aspi::HASTAT_SEL_TO;
            Complete(now, command.reply, {}, result, std::move(done));
            return;
        }
        EmulatedDrive& drive = *device->drive;
        // Has to run before the behaviour is looked up, because the answer says which command's
        // behaviour applies. A command that is then never completed has therefore still been
        // executed by the drive.
        DriveAnswer answer = drive.Execute(command.cdb, command.cdbArea, now - m_loadedAt);
        Milliseconds latency = drive.Description().latency;
        if (answer.command) {
            const CommandBehaviour& behaviour =
                drive.Description().behaviour[static_cast<std::size_t>(*answer.command)];
            if (behaviour.neverComplete) {
                // The command is kept forever: done is dropped uncalled, so nothing is ever
                // written into the caller's block or reply area.
                return;
            }
            // A command's own latency replaces the drive's and is not added to it: with 5 ms for
            // the drive and 200 ms for the command, the reply is due after 200 ms. A stated
            // latency of 0 also counts; just an absent one falls back to the drive's.
            latency = behaviour.latency.value_or(latency);
        }
        Complete(now + latency, command.reply, std::move(answer.data), answer.result,
                 std::move(done));
    }

    // The emulated drives have no nodes, so no groups either.
    [[nodiscard]] std::optional<CdRomEntry> CdRom(std::size_t index, bool) override {
        if (index >= m_cdRoms.size()) {
            return std::nullopt;
        }
        return m_cdRoms[index];
    }

  private:
    // The bus never changes once loaded: its CD-ROM list is made once, so that asking for every
    // index in turn stays linear in the drives.
    [[nodiscard]] std::vector<CdRomEntry> ListCdRoms() const {
        std::vector<CdRomEntry> found;
        // An entry holds the adapter number in one byte, so the loop stops after 255; adapter 256
        // would otherwise be cast to 0 and listed as a different adapter.
        for (std::size_t a = 0; a < m_adapters.size() && a <= UINT8_MAX; ++a) {
            for (const Device& device : m_adapters[a].devices) {
                // The entries made here give adapter and target but no LUN, so a CD-ROM on another
                // LUN is left out.
                if (device.lun == 0 &&
                    device.drive->Description().deviceType == aspi::DTYPE_CDROM) {
                    found.push_back(
                        CdRomEntry{static_cast<std::uint8_t>(a), device.target, std::nullopt});
                }
            }
        }
        // Adapters are already visited in order, so this settles the targets within each: devices
        // described as targets 5 and 3 are listed as 3, then 5.
        std::sort(found.begin(), found.end(), [](const CdRomEntry& x, const CdRomEntry& y) {
            return std::pair(x.adapter, x.target) < std::pair(y.adapter, y.target);
        });
        return found;
    }

    // The caller must have checked `adapter`. The first match wins if an address occurs twice, and
    // the pointer stays good because the vectors do not change after construction.
    [[nodiscard]] Device* Find(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) {
        for (Device& device : m_adapters[adapter].devices) {
            if (device.target == target && device.lun == lun) {
                return &device;
            }
        }
        return nullptr;
    }

    // Writes the reply and completes on the worker thread, never more than the reply area; the
    // result counts the bytes written, so a reply the drive or the bus file cuts reads as cut.
    void Complete(Milliseconds due, std::span<std::uint8_t> reply, std::vector<std::uint8_t> data,
                  ScsiResult result, Completion done) {
        // With 36 bytes of data and an 18-byte reply area, 18 are sent and counted. It is computed
        // before `data` is moved into the closure, which would leave the size unreliable.
        const std::size_t sent = std::min(data.size(), reply.size());
        result.transferredBytes = static_cast<std::uint32_t>(sent);
        // The closure owns the data but holds just a view of the reply area, so the caller's
        // memory must stay valid until `done` is called.
        m_worker.Schedule(due,
                          [reply, data = std::move(data), sent, result, done = std::move(done)] {
                              std::copy_n(data.begin(), sent, reply.begin());
                              // Called after the copy, so that the reply is in place when the
                              // caller learns of the completion.
                              done(result);
                          });
    }

    bool m_present;
    std::uint32_t m_supportWord;
    std::uint8_t m_adapterCount;
    Milliseconds m_loadedAt;
    std::vector<Adapter> m_adapters;
    std::vector<CdRomEntry> m_cdRoms;
    // Last: it is stopped before the drives that its queued completions refer to go away.
    CommandWorker m_worker;
};

// The bus, or nothing after its one fault line. Notices about disc files count only when the bus
// loads; otherwise the fault is all there is to say.
std::unique_ptr<Backend> Served(std::variant<BusDescription, std::string> bus,
                                const std::ostringstream& notices, std::ostream& errors,
                                Clock& clock) {
    if (const auto* fault = std::get_if<std::string>(&bus)) {
        errors << "ASPIshim: " << *fault << '\n';
        return nullptr;
    }
    errors << notices.str();
    // The bus gets `errors` and not the notices buffer, which is a local of the loading function
    // and is gone when that returns.
    return std::make_unique<EmulatedBus>(std::get<BusDescription>(std::move(bus)), clock, errors);
}

}  // namespace

std::unique_ptr<Backend> LoadEmulatedBus(const std::string& path, std::ostream& errors) {
    return LoadEmulatedBus(path, errors, ProcessClock());
}

std::unique_ptr<Backend> LoadEmulatedBus(const std::string& path, std::ostream& errors,
                                         Clock& clock) {
    std::ostringstream notices;
    auto bus = ReadBusFile(path, notices);
    return Served(std::move(bus), notices, errors, clock);
}

std::unique_ptr<Backend> LoadCueSheetBus(const std::string& sheet, std::ostream& errors) {
    return LoadCueSheetBus(sheet, errors, ProcessClock());
}

std::unique_ptr<Backend> LoadCueSheetBus(const std::string& sheet, std::ostream& errors,
                                         Clock& clock) {
    std::ostringstream notices;
    // Gives the same description-or-fault variant as ReadBusFile, so both ways of loading end in
    // Served.
    auto bus = ReadCueSheetBus(sheet, notices);
    return Served(std::move(bus), notices, errors, clock);
}

}  // namespace shim
