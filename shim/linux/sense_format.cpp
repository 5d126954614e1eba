// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/sense_format.h"

#include <scsi/sg_lib.h>

#include <algorithm>

#include "wire/scsi_sense.h"
#include "wire/srb.h"

namespace shim {
namespace {

constexpr std::size_t kDescriptorHeaderBytes = 8;
// The usual 18-byte fixed format: the key, ASC and ASCQ lie within what it says it holds.
constexpr std::uint8_t kFixedAdditionalLength = 10;

}  // namespace

// The result has 16 bytes whatever the input: longer sense data is cut, shorter is filled up with
// zeros.
std::array<std::uint8_t, 16> FixedFormatSense(std::span<const std::uint8_t> written) {
    std::array<std::uint8_t, 16> sense{};
    const std::size_t bytes = std::min(written.size(), sense.size());
    // Empty input has no byte 0 to read; its code counts as 0 and the result is all zeros.
    const std::uint8_t code = written.empty() ? 0 : written[0] & scsi::kSenseResponseCodeMask;
    const bool descriptor = scsi::IsDescriptorFormatSense(code);
    sg_scsi_sense_hdr header{};
    // The tests run in this order so that the kernel-style parser is given only descriptor sense
    // with a whole header.
    if (!descriptor || written.size() < kDescriptorHeaderBytes ||
        !sg_scsi_normalize_sense(written.data(), static_cast<int>(written.size()), &header)) {
        // Byte 0 is copied as written, not in the masked form of `code`.
        std::copy_n(written.begin(), bytes, sense.begin());
        return sense;
    }
    // For example, 72 05 24 00 with the rest of its header becomes 70h in byte 0, 05h in byte 2,
    // 10 in byte 7, 24h in byte 12 and 00h in byte 13. Descriptors after the header are not
    // carried over.
    sense[scsi::kSenseResponseCodeOffset] = code == scsi::kSenseDescriptorCurrent
                                                ? scsi::kSenseFixedCurrent
                                                : scsi::kSenseFixedDeferred;
    sense[scsi::kSenseKeyOffset] = header.sense_key;
    sense[scsi::kSenseAdditionalLengthOffset] = kFixedAdditionalLength;
    sense[scsi::kAdditionalSenseCodeOffset] = header.asc;
    sense[scsi::kAdditionalSenseQualifierOffset] = header.ascq;
    return sense;
}

}  // namespace shim
