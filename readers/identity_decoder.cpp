// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/identity_decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/character_code.h"

namespace readers {
namespace {

// Deliberately untrimmed: the padding spaces the drive puts into a field stay in its text, and
// so do its NUL bytes. Each byte is one ISO-8859-1 character.
[[nodiscard]] std::string TextOf(Utf8Converter& latin1, std::span<const std::uint8_t> field) {
    return latin1.ToUtf8(
        std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

}  // namespace

Identity DecodeIdentity(const InquiryReply& reply, const aspi::CommandOutcome& outcome) {
    if (!outcome.Succeeded()) {
        return Identity{
            .vendor = {}, .product = {}, .revision = {}, .removable = "unknown", .read = false};
    }
    Utf8Converter latin1(CharacterCode::kIso8859_1);
    return Identity{
        .vendor = TextOf(latin1, reply.vendor),
        .product = TextOf(latin1, reply.product),
        .revision = TextOf(latin1, reply.revision),
        // Deliberately the whole byte, not just bit 7: a device-type modifier also counts.
        .removable = reply.removable != 0 ? "yes" : "no",
        .read = true,
    };
}

}  // namespace readers
