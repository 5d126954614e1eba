// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/drive/sense.h"

#include <cstring>

#include "wire/scsi_sense.h"
#include "wire/srb.h"

namespace shim {

// Builds the results that a drive reports: CheckCondition hands its sense code to Failure with
// fixed status bytes, while Good sets the success status alone and leaves the rest at its
// defaults.
ScsiResult Failure(std::uint8_t status, std::uint8_t haStat, std::uint8_t targStat,
                   SenseCode sense) {
    ScsiResult result;
    result.status = status;
    result.haStat = haStat;
    result.targStat = targStat;
    // A code of three zeros means no sense data, so result.sense keeps its initial content.
    if (sense.key != 0 || sense.asc != 0 || sense.ascq != 0) {
        scsi::FixedSense fixed{};
        fixed.responseCode = scsi::kSenseFixedCurrent;
        fixed.senseKey = static_cast<std::uint8_t>(sense.key & scsi::kSenseKeyMask);
        // Counts the bytes after the first eight, for 18 in all.
        fixed.additionalLength = 10;
        fixed.asc = sense.asc;
        fixed.ascq = sense.ascq;
        static_assert(sizeof(fixed) == sizeof(result.sense));
        std::memcpy(result.sense.data(), &fixed, sizeof(fixed));
    }
    return result;
}

ScsiResult CheckCondition(SenseCode code) {
    return Failure(aspi::SS_ERR, aspi::HASTAT_OK, aspi::STATUS_CHKCOND, code);
}

ScsiResult Good() {
    ScsiResult result;
    result.status = aspi::SS_COMP;
    return result;
}

}  // namespace shim
