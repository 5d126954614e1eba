// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/sense_format.h"

#include <scsi/sg_lib.h>

#include <algorithm>

#include "aspi/srb.h"

namespace shim {
namespace {

constexpr std::size_t kDescriptorHeaderBytes = 8;
// The usual 18-byte fixed format: the key, ASC and ASCQ lie within what it says it holds.
constexpr std::uint8_t kFixedAdditionalLength = 10;

}  // namespace

std::array<std::uint8_t, 16> FixedFormatSense(std::span<const std::uint8_t> written) {
    std::array<std::uint8_t, 16> sense{};
    const std::size_t bytes = std::min(written.size(), sense.size());
    const std::uint8_t code = written.empty() ? 0 : written[0] & aspi::kSenseResponseCodeMask;
    const bool descriptor = aspi::IsDescriptorFormatSense(code);
    sg_scsi_sense_hdr header{};
    if (!descriptor || written.size() < kDescriptorHeaderBytes ||
        !sg_scsi_normalize_sense(written.data(), static_cast<int>(written.size()), &header)) {
        std::copy_n(written.begin(), bytes, sense.begin());
        return sense;
    }
    sense[aspi::kSenseResponseCodeOffset] = code == aspi::kSenseDescriptorCurrent
                                                ? aspi::kSenseFixedCurrent
                                                : aspi::kSenseFixedDeferred;
    sense[aspi::kSenseKeyOffset] = header.sense_key;
    sense[aspi::kSenseAdditionalLengthOffset] = kFixedAdditionalLength;
    sense[aspi::kAdditionalSenseCodeOffset] = header.asc;
    sense[aspi::kAdditionalSenseQualifierOffset] = header.ascq;
    return sense;
}

}  // namespace shim
