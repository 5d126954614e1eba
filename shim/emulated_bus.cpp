/*
 * Answers a program's adapter, device and command requests from a bus description instead of from
 * drives. LoadEmulatedBus reads the description from a file and hands it to the backend, or writes
 * the fault to `errors` and returns null. Inquiries are looked up in the description during the
 * call. Commands are never carried out: StartCommand picks an error result at once, by whether the
 * adapter and the device are described, and passes it to the completion through the worker.
 */
#include "shim/emulated_bus.h"

#include <variant>

#include "aspi/srb.h"
#include "shim/bus_file.h"
#include "shim/command_worker.h"

namespace shim {
namespace {

class EmulatedBus final : public Backend {
  public:
    EmulatedBus(BusDescription bus, Clock& clock) : m_bus(std::move(bus)), m_worker(clock) {}

    [[nodiscard]] bool Present() const override { return m_bus.present; }

    [[nodiscard]] std::uint32_t SupportInfo() override { return m_bus.supportWord; }

    AdapterAnswer InquireAdapter(std::uint8_t adapter) override {
        AdapterAnswer answer;
        // An adapter that is described without an inquiry gets the same answer as one past the
        // end. DeviceType and StartCommand do not look at this, so its devices can still be found.
        if (adapter >= m_bus.adapters.size() || !m_bus.adapters[adapter].inquiry) {
            answer.status = aspi::SS_INVALID_HA;
            return answer;
        }
        const AdapterDescription& described = m_bus.adapters[adapter];
        answer.status = aspi::SS_COMP;
        // Taken from the description, not counted from its list of adapters, so the two may
        // differ.
        answer.adapterCount = m_bus.adapterCount;
        answer.scsiId = described.scsiId;
        answer.managerId = described.managerId;
        answer.identifier = described.identifier;
        return answer;
    }

    DeviceAnswer DeviceType(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) override {
        if (adapter >= m_bus.adapters.size()) {
            return DeviceAnswer{aspi::SS_INVALID_HA, 0};
        }
        const DeviceDescription* device = Find(adapter, target, lun);
        if (device == nullptr) {
            return DeviceAnswer{aspi::SS_NO_DEVICE, 0};
        }
        return DeviceAnswer{aspi::SS_COMP, device->type};
    }

    void StartCommand(const ScsiCommand& command, Completion done) override {
        ScsiResult result;
        if (command.adapter >= m_bus.adapters.size()) {
            result.status = aspi::SS_INVALID_HA;
        } else if (Find(command.adapter, command.target, command.lun) == nullptr) {
            // What a real bus reports when nobody answers the selection.
            result.status = aspi::SS_ERR;
            result.haStat = aspi::HASTAT_SEL_TO;
        } else {
            // A described device gives this same answer to whatever CDB it is sent.
            result.status = aspi::SS_ERR;
            result.targStat = aspi::STATUS_CHKCOND;
            // Fixed format for a current error; the key goes in byte 2 and the additional sense
            // code in byte 12.
            result.sense[0] = 0x70;
            result.sense[2] = 0x05;  // ILLEGAL REQUEST
            // Ten more bytes follow byte 7, so the sense data claims 18 in all and byte 12 lies
            // within them.
            result.sense[7] = 10;
            result.sense[12] = 0x20;  // INVALID COMMAND OPERATION CODE
        }
        // Due at once, but handed to the worker for invalid addresses too, so that completions
        // come by one route. The task owns the completion and a copy of the result, as the locals
        // here may be gone when it runs.
        m_worker.Schedule(m_worker.Time().Now(),
                          [done = std::move(done), result] { done(result); });
    }

  private:
    // Indexes the adapters without a check, so callers must have compared `adapter` with their
    // number first. If two devices share an address, the first one described is found.
    [[nodiscard]] const DeviceDescription* Find(std::uint8_t adapter, std::uint8_t target,
                                                std::uint8_t lun) const {
        for (const DeviceDescription& device : m_bus.adapters[adapter].devices) {
            if (device.target == target && device.lun == lun) {
                return &device;
            }
        }
        return nullptr;
    }

    BusDescription m_bus;
    CommandWorker m_worker;
};

}  // namespace

std::unique_ptr<Backend> LoadEmulatedBus(const std::string& path, std::ostream& errors) {
    return LoadEmulatedBus(path, errors, ProcessClock());
}

std::unique_ptr<Backend> LoadEmulatedBus(const std::string& path, std::ostream& errors,
                                         Clock& clock) {
    auto bus = ReadBusFile(path);
    if (const auto* fault = std::get_if<std::string>(&bus)) {
        errors << "ASPIshim: " << *fault << '\n';
        return nullptr;
    }
    return std::make_unique<EmulatedBus>(std::get<BusDescription>(std::move(bus)), clock);
}

}  // namespace shim
