// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/disc_information_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"
#include "readers/reply_bytes.h"
#include "wire/mmc_drive_layouts.h"

namespace readers {
namespace {

// Decodes the READ DISC INFORMATION reply into a status word, the erasable flag and, where the
// reply reaches far enough, the session count. ReadDiscInformation sends the command and passes
// the bytes to DecodeDiscInformation, which first limits them to the length the drive states and
// then takes a field only if it lies within that limit.
constexpr std::array<const char*, 4> kStatusNames = {"empty", "incomplete", "complete", "other"};
// The status value from the reply is used directly as the index into the names, so their order
// must match these numbers.
static_assert(mmc::kDiscStatusEmpty == 0 && mmc::kDiscStatusIncomplete == 1 &&
              mmc::kDiscStatusComplete == 2 && mmc::kDiscStatusOther == 3);

// The length counts from byte 2; the session count ends with its high byte.
constexpr std::size_t kLengthEnd = offsetof(mmc::DiscInformation, statusFlags);
constexpr std::size_t kStatusEnd = offsetof(mmc::DiscInformation, statusFlags) + 1;
constexpr std::size_t kSessionsEnd = offsetof(mmc::DiscInformation, sessionsHigh) + 1;

}  // namespace

ReadResult<DiscInformation> DecodeDiscInformation(std::span<const std::uint8_t> reply) {
    const auto length = ReadWire<bytes::Be16>(reply, 0);
    if (length) {
        if (auto cut = CutShort(reply, kLengthEnd, length->Get(), kDiscInformationReplyBytes)) {
            return *cut;
        }
    }
    // Without a full length field nothing is counted, so such a reply fails the status check
    // below.
    const std::span<const std::uint8_t> counted =
        length ? CutToLength(reply, kLengthEnd, length->Get()) : reply.first(0);
    if (counted.size() < kStatusEnd) {
        return Invalid("invalid reply (no disc status)");
    }
    // Copied whole with zeros past what the drive counted; the count says which fields are there.
    std::array<std::uint8_t, sizeof(mmc::DiscInformation)> bytes{};
    std::copy_n(counted.begin(), std::min(counted.size(), bytes.size()), bytes.begin());
    const auto info = *ReadWire<mmc::DiscInformation>(bytes, 0);
    DiscInformation decoded;
    // The mask keeps the index within the four names: flags of 0x12 give status 2, "complete",
    // with the erasable bit set.
    decoded.status = kStatusNames[info.statusFlags & mmc::kDiscStatusMask];
    decoded.erasable = (info.statusFlags & mmc::kDiscErasableBit) != 0;
    // The low byte comes earlier in the layout than the high one. A reply ending between them
    // leaves the count absent, since the zero filled in for the high byte would pass for a real
    // one.
    if (counted.size() >= kSessionsEnd) {
        decoded.sessions = info.sessionsHigh << 8 | info.sessionsLow;
        if (*decoded.sessions == 0) {
            return Invalid("invalid reply (0 sessions)");
        }
    }
    return decoded;
}

ReadResult<DiscInformation> ReadDiscInformation(aspi::CommandContext& context,
                                                aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kReadDiscInformation, kDiscInformationReplyBytes,
                         aspi::kReadDiscInformationLabel, DecodeDiscInformation);
}

}  // namespace readers
