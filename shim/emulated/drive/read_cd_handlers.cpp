// SPDX-License-Identifier: GPL-3.0-or-later
// READ CD with the formatted Q sub-channel and no main channel: sixteen bytes a sector, the
// positions the disc's Q carries, in BCD, with their CRC. The main channel is not served, so a
// CDB that asks for it, or for another sub-channel, is refused.
#include <cstring>

#include "shim/emulated/drive/command_handlers.h"
#include "shim/emulated/drive/reply_building.h"
#include "shim/emulated/media/q_positions.h"
#include "wire/mmc_q_subchannel.h"

namespace shim::handlers {
namespace {

std::array<std::uint8_t, 3> Bcd(Msf msf) {
    return {mmc::ToBcd(msf.minute), mmc::ToBcd(msf.second), mmc::ToBcd(msf.frame)};
}

mmc::FormattedQ FormattedQOf(const QPosition& position) {
    mmc::FormattedQ q{};
    q.controlAdr =
        static_cast<std::uint8_t>((position.control & mmc::kControlMask) << 4 | mmc::kQAdrPosition);
    q.track = mmc::ToBcd(position.track);
    q.index = mmc::ToBcd(position.index);
    q.relative = Bcd(position.relative);
    q.absolute = Bcd(position.absolute);
    std::array<std::uint8_t, sizeof(q)> bytes{};
    std::memcpy(bytes.data(), &q, sizeof(q));
    q.crc.Set(mmc::QCrc(bytes));
    return q;
}

bool IsAudio(std::uint8_t control) {
    return (control & mmc::kControlData) == 0;
}

}  // namespace

CommandReply ReadCd(const DriveDescription& drive, Cdb cdb) {
    mmc::ReadCdCdb read{};
    std::memcpy(&read, cdb.data(), sizeof(read));
    const std::uint8_t sectorType = read.sectorType & mmc::kReadCdSectorTypeMask;
    const bool subQ =
        (read.subChannel & mmc::kReadCdSubChannelMask) == mmc::kReadCdSubChannelFormattedQ;
    if (read.mainChannel != 0 || !subQ ||
        (sectorType != mmc::kReadCdSectorTypeAny && sectorType != mmc::kReadCdSectorTypeCdda)) {
        return Refuse(kInvalidField);
    }
    const DiscDescription& disc = *drive.disc;
    // A block address counts from 00:02:00, so the 150 frames before it are negative.
    const std::int64_t first =
        static_cast<std::int32_t>(read.lba.Get()) + static_cast<std::int64_t>(kLeadInFrames);
    const std::uint32_t count = mmc::TransferLength(read);
    if (first < 0 || first + count > disc.leadOut.Frames()) {
        return Refuse(kLbaOutOfRange);
    }
    CommandReply reply{Good(), {}};
    reply.data.reserve(std::size_t{count} * sizeof(mmc::FormattedQ));
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto position = QPositionAt(disc, static_cast<std::uint32_t>(first) + i);
        if (!position) {
            return Refuse(kLbaOutOfRange);
        }
        if (sectorType == mmc::kReadCdSectorTypeCdda && !IsAudio(position->control)) {
            return Refuse(kIllegalModeForTrack);
        }
        Append(reply.data, FormattedQOf(*position));
    }
    return reply;
}

}  // namespace shim::handlers
