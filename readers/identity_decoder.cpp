#include "readers/identity_decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace readers {
namespace {

// Deliberately untrimmed: the padding spaces the drive puts into a field stay in its text.
[[nodiscard]] std::string TextOf(std::span<const std::uint8_t> field) {
    std::string text;
    text.reserve(field.size());
    for (const std::uint8_t byte : field) {
        text += static_cast<char>(byte);
    }
    return text;
}

}  // namespace

Identity DecodeIdentity(const InquiryReply& reply, const aspi::CommandOutcome& outcome) {
    if (!outcome.Succeeded()) {
        return Identity{.vendor = {}, .product = {}, .revision = {}, .removable = "unknown"};
    }
    return Identity{
        .vendor = TextOf(reply.vendor),
        .product = TextOf(reply.product),
        .revision = TextOf(reply.revision),
        // Deliberately the whole byte, not just bit 7: a device-type modifier also counts.
        .removable = reply.removable != 0 ? "yes" : "no",
    };
}

}  // namespace readers
