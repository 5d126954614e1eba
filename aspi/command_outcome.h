// What a SCSI command left in its request block, as the readers and the failure trace use it.
#pragma once

#include <cstdint>
#include <string>

#include "aspi/srb.h"

namespace aspi {

struct CommandOutcome {
    std::uint8_t status = SS_PENDING;
    std::uint8_t haStat = 0;
    std::uint8_t targStat = 0;
    std::uint8_t senseKey = 0;
    std::uint8_t senseCode = 0;

    [[nodiscard]] bool Succeeded() const { return status == SS_COMP; }
};

// Reads the outcome of a block; SRB_Status is loaded first so the other bytes are the layer's.
[[nodiscard]] CommandOutcome OutcomeOf(const SRB_ExecSCSICmd& block);

// "CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A"
[[nodiscard]] std::string FormatOutcomeValues(const CommandOutcome& outcome);

}  // namespace aspi
