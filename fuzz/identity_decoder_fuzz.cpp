// SPDX-License-Identifier: GPL-3.0-or-later
// INQUIRY replies and outcomes of any shape: the texts keep the width of their fields, byte for
// byte, and the removable text is one of the three.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/decoder_input.h"
#include "readers/identity_decoder.h"
#include "readers/replies.h"

namespace {

template <std::size_t N>
[[nodiscard]] bool SameBytes(const std::string& text, const std::array<std::uint8_t, N>& field) {
    return text.size() == N && std::memcmp(text.data(), field.data(), N) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::DecoderInput input = fuzz::SplitDecoderInput(data, size);
    const auto reply = fuzz::ReplyFrom<readers::InquiryReply>(input.reply);
    const readers::Identity identity = readers::DecodeIdentity(reply, input.outcome);

    if (!input.outcome.Succeeded()) {
        fuzz::Require(identity.vendor.empty() && identity.product.empty() &&
                      identity.revision.empty() && identity.removable == "unknown");
        return 0;
    }
    fuzz::Require(SameBytes(identity.vendor, reply.vendor));
    fuzz::Require(SameBytes(identity.product, reply.product));
    fuzz::Require(SameBytes(identity.revision, reply.revision));
    fuzz::Require(identity.removable == (reply.removable != 0 ? "yes" : "no"));
    return 0;
}
