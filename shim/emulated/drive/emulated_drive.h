// SPDX-License-Identifier: GPL-3.0-or-later
// One emulated device at the command level: a CDB goes in, reply bytes and a result come out.
// Nothing here touches the caller's memory; the bus copies the reply on its worker thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "shim/backend.h"
#include "shim/emulated/drive/drive_description.h"
#include "shim/emulated/drive/emulated_command.h"

namespace shim {

struct DriveAnswer {
    ScsiResult result;
    std::vector<std::uint8_t> data;          // at most the CDB's allocation length
    std::optional<EmulatedCommand> command;  // whose behaviour of the bus file applies
};

class EmulatedDrive {
  public:
    // `where` names the device in notices ("adapter 0 target 3 LUN 0"); `notices` must outlive
    // the drive.
    EmulatedDrive(DriveDescription description, std::string where, std::ostream& notices);

    // `sinceLoad` is the time since the bus loaded, for a drive that is still starting up.
    [[nodiscard]] DriveAnswer Execute(std::span<const std::uint8_t> cdb,
                                      std::span<const std::uint8_t> cdbArea,
                                      std::chrono::milliseconds sinceLoad);
    [[nodiscard]] const DriveDescription& Description() const { return m_description; }

  private:
    void ApplyBehaviour(DriveAnswer& answer) const;
    [[nodiscard]] std::optional<SenseCode> StartingUp(std::chrono::milliseconds sinceLoad);

    DriveDescription m_description;
    std::string m_where;
    std::ostream& m_notices;
    std::atomic<bool> m_strayBitsReported{false};
    std::atomic<bool> m_unitAttentionPending;
};

}  // namespace shim
