// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/failure_words.h"

#include <algorithm>
#include <string_view>

#include "aspi/debug_trace.h"
#include "aspi/sense_names.h"
#include "wire/scsi_sense.h"

namespace aspi {
namespace {

// Fixed format holds the ASCQ at byte 13: its additional length must reach that far.
constexpr std::size_t kFixedBytesForAscq = scsi::kAdditionalSenseQualifierOffset + 1;
// The additional length counts the bytes after its own byte 7, so the 8 bytes up to there are
// added to get the total.
constexpr std::size_t kHeaderBytesBeforeAdditional = scsi::kSenseAdditionalLengthOffset + 1;
// Room for each text from the library, including its terminating NUL.
constexpr int kWordsCapacity = 160;
// libsgutils2 starts the words of a known ASC/ASCQ with this; the sense key already says as much.
constexpr std::string_view kAscPrefix = "Additional sense: ";
constexpr std::string_view kUnreadable = "sense data unreadable";

// The codes after the differences between fixed and descriptor format are resolved.
struct SenseCodes {
    std::uint8_t key;
    std::uint8_t asc;
    std::uint8_t ascq;
};

// Stands for "no sense data sent". It has to be tested before Readable, which would reject a
// response code of 0.
bool AllZero(const SenseBytes& sense) {
    return std::all_of(sense.begin(), sense.end(), [](std::uint8_t b) { return b == 0; });
}

// Only the key, ASC and ASCQ are read, and they lie inside the area whatever byte 7 claims:
// drives report additional lengths beyond the bytes an area holds.
bool Readable(const SenseBytes& sense) {
    const std::uint8_t code = sense[scsi::kSenseResponseCodeOffset];
    const std::size_t additional = sense[scsi::kSenseAdditionalLengthOffset];
    if (scsi::IsFixedFormatSense(code)) {
        // ASCQ at byte 13 needs 14 bytes: an additional length of 6 gives 8 + 6 = 14 and passes, 5
        // gives 13 and fails.
        return kHeaderBytesBeforeAdditional + additional >= kFixedBytesForAscq;
    }
    // No length test is needed here: descriptor format keeps the key and both codes in bytes 1 to
    // 3, ahead of the length byte.
    return scsi::IsDescriptorFormatSense(code);
}

// Where the two formats keep the key and the codes.
SenseCodes CodesOf(const SenseBytes& sense) {
    // Call this only after Readable has accepted the bytes, because whatever is not descriptor
    // format is taken as fixed.
    if (scsi::IsDescriptorFormatSense(sense[scsi::kSenseResponseCodeOffset])) {
        return {
            static_cast<std::uint8_t>(sense[scsi::kDescriptorSenseKeyOffset] & scsi::kSenseKeyMask),
            sense[scsi::kDescriptorAdditionalSenseCodeOffset],
            sense[scsi::kDescriptorAdditionalSenseQualifierOffset]};
    }
    // The mask drops the flag bits that share the byte with the key: 0x62 gives key 2.
    return {static_cast<std::uint8_t>(sense[scsi::kSenseKeyOffset] & scsi::kSenseKeyMask),
            sense[scsi::kAdditionalSenseCodeOffset], sense[scsi::kAdditionalSenseQualifierOffset]};
}

}  // namespace

// The empty text for HASTAT_OK makes FormatOutcomeValues leave out the host part and its
// separator.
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
        case HASTAT_NO_PERMISSION:
            return "no permission to open the device node";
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
            // A status without words of its own still reaches the trace as a number.
            return "host status " + TraceHex(haStat);
    }
}

// The checks run from the least data to the most: all zero means nothing to say, an unusable
// format ends with a fixed text, and only then are the codes extracted and looked up.
std::string SenseWords(const SenseBytes& sense,
                       const std::variant<SenseNames, std::string>& library) {
    if (AllZero(sense)) {
        return "";
    }
    if (!Readable(sense)) {
        return std::string(kUnreadable);
    }
    const SenseCodes codes = CodesOf(sense);
    // The variant holds either the library's functions or the text saying why they are
    // unavailable, so a null pointer here means that the string alternative can be read.
    const auto* names = std::get_if<SenseNames>(&library);
    if (names == nullptr) {
        return "sense key " + TraceHex(codes.key) + ", ASC " + TraceHex(codes.asc) + ", ASCQ " +
               TraceHex(codes.ascq) + " (no words: " + std::get<std::string>(library) + ")";
    }
    // Zero-filled so that both buffers read as empty text if a call writes nothing.
    std::array<char, kWordsCapacity> key{};
    std::array<char, kWordsCapacity> code{};
    names->senseKey(codes.key, static_cast<int>(key.size()), key.data());
    names->additionalSense(codes.asc, codes.ascq, static_cast<int>(code.size()), code.data());
    std::string_view codeWords(code.data());
    // Only a leading prefix is cut; text that starts otherwise is kept whole. For key 2, ASC 3A
    // and ASCQ 0 the result is "Not Ready: Medium not present".
    if (codeWords.starts_with(kAscPrefix)) {
        codeWords.remove_prefix(kAscPrefix.size());
    }
    return std::string(key.data()) + ": " + std::string(codeWords);
}

// Supplies the process-wide names, while the two-argument form lets a caller choose the words or
// go without.
std::string SenseWords(const SenseBytes& sense) {
    return SenseWords(sense, ProcessSenseNames());
}

std::string SenseWords(std::uint8_t targStat, const SenseBytes& sense) {
    // CHECK CONDITION promises sense data: none at all has no valid response code either.
    if (targStat == STATUS_CHKCOND && AllZero(sense)) {
        return std::string(kUnreadable);
    }
    // With any other target status, all-zero bytes are normal and give "", so no sense part
    // appears in the failure line.
    return SenseWords(sense);
}

}  // namespace aspi
