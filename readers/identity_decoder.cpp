// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/identity_decoder.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "readers/character_code.h"
#include "readers/reply_bytes.h"
#include "wire/mmc_layouts.h"

namespace readers {
namespace {

// The additional length counts the bytes after byte 4.
constexpr std::size_t kLengthEnd = offsetof(mmc::StandardInquiry, additionalLength) + 1;
constexpr std::uint8_t kRemovableBit = 0x80;

// Copies the part of a field that arrived and leaves the rest of `field` as it was, which is zero
// for a fresh InquiryData. With 20 bytes arrived, a 16-byte field at offset 16 gets 4 of them. The
// offset is tested first because `subspan` must not start past the end.
template <std::size_t N>
void CopyField(std::span<const std::uint8_t> reply, std::size_t offset,
               std::array<std::uint8_t, N>& field) {
    if (offset < reply.size()) {
        const std::span<const std::uint8_t> arrived = reply.subspan(offset);
        std::copy_n(arrived.begin(), std::min(arrived.size(), N), field.begin());
    }
}

}  // namespace

InquiryData DecodeInquiry(std::span<const std::uint8_t> reply) {
    InquiryData data;
    CopyField(reply, offsetof(mmc::StandardInquiry, vendor), data.vendor);
    CopyField(reply, offsetof(mmc::StandardInquiry, product), data.product);
    CopyField(reply, offsetof(mmc::StandardInquiry, revision), data.revision);
    constexpr std::size_t kRemovableAt = offsetof(mmc::StandardInquiry, removable);
    // Both values stay empty when the byte did not arrive, so a missing byte can be told from a
    // zero one.
    if (reply.size() > kRemovableAt) {
        data.removableByte = reply[kRemovableAt];
        data.removable = (reply[kRemovableAt] & kRemovableBit) != 0;
    }
    // The first check covers the bytes up to and including the length byte; only when it passes
    // may the second read that byte. The fields above are filled either way.
    data.cutShort = CutShort(reply, 0, kLengthEnd, sizeof(InquiryReply));
    if (!data.cutShort) {
        data.cutShort = CutShort(reply, kLengthEnd, reply[kLengthEnd - 1], sizeof(InquiryReply));
    }
    return data;
}

// Deliberately untrimmed: the padding spaces the drive puts into a field stay in its text, and
// so do its NUL bytes.
std::string FieldText(std::span<const std::uint8_t> field) {
    // The view gets an explicit size, so a NUL byte does not end the text.
    Utf8Converter latin1(CharacterCode::kIso8859_1);
    return latin1.ToUtf8(
        std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

Identity DecodeIdentity(const InquiryReply& reply, const aspi::CommandOutcome& outcome) {
    if (!outcome.Succeeded()) {
        return Identity{
            .vendor = {}, .product = {}, .revision = {}, .removable = "unknown", .read = false};
    }
    // Only the bytes the outcome counts as arrived are decoded, not the whole reply area.
    const InquiryData data = DecodeInquiry(aspi::ArrivedBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(&reply), sizeof reply), outcome));
    // Stays "unknown" also after a successful command whose reply ends before byte 1. A byte of
    // 0x05 gives "yes" here, although `data.removable` is false for it.
    std::string removable = "unknown";
    if (data.removableByte) {
        removable = *data.removableByte != 0 ? "yes" : "no";
    }
    return Identity{
        .vendor = FieldText(data.vendor),
        .product = FieldText(data.product),
        .revision = FieldText(data.revision),
        .removable = removable,
        .read = true,
    };
}

}  // namespace readers
