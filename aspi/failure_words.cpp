// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/failure_words.h"

#include <scsi/sg_lib.h>

#include <algorithm>
#include <string_view>

#include "aspi/debug_trace.h"
#include "wire/scsi_sense.h"

namespace aspi {
namespace {

// Fixed format holds the ASCQ at byte 13: its additional length must reach that far.
constexpr std::size_t kFixedBytesForAscq = scsi::kAdditionalSenseQualifierOffset + 1;
constexpr std::size_t kHeaderBytesBeforeAdditional = scsi::kSenseAdditionalLengthOffset + 1;
constexpr int kWordsCapacity = 160;
// libsgutils2 starts the words of a known ASC/ASCQ with this; the sense key already says as much.
constexpr std::string_view kAscPrefix = "Additional sense: ";

bool Readable(const SenseBytes& sense) {
    const std::uint8_t code = sense[scsi::kSenseResponseCodeOffset];
    const std::size_t additional = sense[scsi::kSenseAdditionalLengthOffset];
    if (additional > SENSE_LEN) {
        return false;
    }
    if (scsi::IsFixedFormatSense(code)) {
        return kHeaderBytesBeforeAdditional + additional >= kFixedBytesForAscq;
    }
    return scsi::IsDescriptorFormatSense(code);
}

}  // namespace

std::string HostStatusWords(std::uint8_t haStat) {
    switch (haStat) {
        case HASTAT_OK:
            return "";
        case HASTAT_TIMEOUT:
            return "timed out waiting to start";
        case HASTAT_COMMAND_TIMEOUT:
            return "command timeout";
        case HASTAT_SEL_TO:
            return "selection timeout";
        case HASTAT_DO_DU:
            return "data overrun or underrun";
        case HASTAT_BUS_FREE:
            return "unexpected bus free";
        case HASTAT_PHASE_ERR:
            return "transport failure";
        case HASTAT_BUS_RESET:
            return "bus reset";
        case HASTAT_PARITY_ERROR:
            return "parity error";
        case HASTAT_KERNEL_REFUSED:
            return "permission refused by the kernel";
        case HASTAT_KERNEL_INVALID:
            return "request rejected by the kernel as invalid";
        case HASTAT_KERNEL_NO_MEMORY:
            return "no kernel memory for the request";
        case HASTAT_KERNEL_NO_DEVICE:
            return "device gone";
        case HASTAT_KERNEL_NOT_SCSI:
            return "device node takes no SCSI commands";
        case HASTAT_KERNEL_BUSY:
            return "device busy";
        case HASTAT_KERNEL_IO_ERROR:
            return "input/output error in the kernel";
        case HASTAT_KERNEL_FAILED:
            return "request not issued by the kernel";
        default:
            return "host status " + TraceHex(haStat);
    }
}

std::string SenseWords(const SenseBytes& sense) {
    if (std::all_of(sense.begin(), sense.end(), [](std::uint8_t b) { return b == 0; })) {
        return "";
    }
    sg_scsi_sense_hdr header{};
    if (!Readable(sense) ||
        !sg_scsi_normalize_sense(sense.data(), static_cast<int>(sense.size()), &header)) {
        return "sense data unreadable";
    }
    std::array<char, kWordsCapacity> key{};
    std::array<char, kWordsCapacity> code{};
    sg_get_sense_key_str(header.sense_key, static_cast<int>(key.size()), key.data());
    sg_get_asc_ascq_str(header.asc, header.ascq, static_cast<int>(code.size()), code.data());
    std::string_view codeWords(code.data());
    if (codeWords.starts_with(kAscPrefix)) {
        codeWords.remove_prefix(kAscPrefix.size());
    }
    return std::string(key.data()) + ": " + std::string(codeWords);
}

}  // namespace aspi
