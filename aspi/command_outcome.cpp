#include "aspi/command_outcome.h"

#include "aspi/debug_trace.h"

namespace aspi {

CommandOutcome OutcomeOf(const SRB_ExecSCSICmd& block) {
    CommandOutcome outcome;
    outcome.status = LoadStatus(block);
    outcome.haStat = block.SRB_HaStat;
    outcome.targStat = block.SRB_TargStat;
    outcome.senseKey = block.SenseArea[kSenseKeyOffset];
    outcome.senseCode = block.SenseArea[kAdditionalSenseCodeOffset];
    return outcome;
}

std::string FormatOutcomeValues(const CommandOutcome& outcome) {
    return "CmdStatus=" + TraceHex(outcome.status) + " HaStat=" + TraceHex(outcome.haStat) +
           " TargetStat=" + TraceHex(outcome.targStat) +
           " Sense Key=" + TraceHex(outcome.senseKey) +
           " Sense Code=" + TraceHex(outcome.senseCode);
}

}  // namespace aspi
