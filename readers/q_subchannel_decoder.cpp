// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/q_subchannel_decoder.h"

#include <algorithm>
#include <array>

#include "readers/reply_bytes.h"
#include "wire/mmc_q_subchannel.h"
#include "wire/msf.h"

namespace readers {
namespace {

// Turns one sector's Q bytes into a position, or into nothing when the CRC, the ADR or a field
// does not hold up.
constexpr int kMaxNumber = 99;

std::optional<std::uint32_t> BcdFrames(const std::array<std::uint8_t, 3>& msf) {
    const auto minute = mmc::FromBcd(msf[0]);
    const auto second = mmc::FromBcd(msf[1]);
    const auto frame = mmc::FromBcd(msf[2]);
    if (!minute || !second || !frame) {
        return std::nullopt;
    }
    return mmc::Msf{*minute, *second, *frame}.CheckedFrames();
}

}  // namespace

std::optional<QPosition> DecodeFormattedQ(std::span<const std::uint8_t> q) {
    const auto wire = ReadWire<mmc::FormattedQ>(q, 0);
    if (!wire) {
        return std::nullopt;
    }
    // ReadWire succeeded, so q has at least this many bytes and the copy stays inside it.
    std::array<std::uint8_t, sizeof(mmc::FormattedQ)> bytes{};
    std::copy_n(q.begin(), bytes.size(), bytes.begin());
    if (wire->crc.Get() != mmc::QCrc(bytes) || (wire->controlAdr & 0x0F) != mmc::kQAdrPosition) {
        return std::nullopt;
    }
    const auto track = mmc::FromBcd(wire->track);
    const auto index = mmc::FromBcd(wire->index);
    const auto relative = BcdFrames(wire->relative);
    const auto absolute = BcdFrames(wire->absolute);
    // The lead-out's track number AAh is no BCD, so it ends here too. The index needs no upper
    // bound, since two BCD digits stop at 99.
    if (!track || *track < 1 || *track > kMaxNumber || !index || !relative || !absolute) {
        return std::nullopt;
    }
    // The high four bits are the control, the low four the ADR tested above: 41h gives control 4.
    return QPosition{*track, *index, static_cast<std::uint8_t>(wire->controlAdr >> 4), *relative,
                     *absolute};
}

}  // namespace readers
