// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/disc_information_reader.h"

#include <array>

#include "readers/cdbs.h"
#include "readers/reply_bytes.h"
#include "wire/mmc_drive_layouts.h"

namespace readers {
namespace {

constexpr std::array<const char*, 4> kStatusNames = {"empty", "incomplete", "complete", "other"};
static_assert(mmc::kDiscStatusEmpty == 0 && mmc::kDiscStatusIncomplete == 1 &&
              mmc::kDiscStatusComplete == 2 && mmc::kDiscStatusOther == 3);

// The length counts from byte 2; the fields read end with the sessions' high byte.
constexpr std::size_t kLengthEnd = offsetof(mmc::DiscInformation, statusFlags);
constexpr std::size_t kFieldsEnd = offsetof(mmc::DiscInformation, sessionsHigh) + 1;

}  // namespace

ReadResult<DiscInformation> DecodeDiscInformation(std::span<const std::uint8_t> reply) {
    const auto info = ReadPadded<mmc::DiscInformation>(reply);
    if (reply.size() < kLengthEnd || kLengthEnd + info.length.Get() < kFieldsEnd) {
        return Invalid("invalid reply (shorter than the disc status and session count)");
    }
    if (auto cut = CutShort(reply, kLengthEnd, info.length.Get(), kDiscInformationReplyBytes)) {
        return *cut;
    }
    DiscInformation decoded;
    decoded.status = kStatusNames[info.statusFlags & mmc::kDiscStatusMask];
    decoded.erasable = (info.statusFlags & mmc::kDiscErasableBit) != 0;
    decoded.sessions = info.sessionsHigh << 8 | info.sessionsLow;
    return decoded;
}

ReadResult<DiscInformation> ReadDiscInformation(aspi::CommandContext& context,
                                                aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadDiscInformation, kDiscInformationReplyBytes,
                         "ReadDiscInformation: error in IO", DecodeDiscInformation);
}

}  // namespace readers
