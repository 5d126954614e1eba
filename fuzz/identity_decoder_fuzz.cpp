// SPDX-License-Identifier: GPL-3.0-or-later
// INQUIRY replies and outcomes of any shape: the texts keep every byte of their fields, each as
// its ISO-8859-1 character, and the removable text is one of the three.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/decoder_input.h"
#include "readers/identity_decoder.h"
#include "readers/replies.h"

namespace {

// Each byte of the field as one ISO-8859-1 character in UTF-8, written out by hand here so that
// the property does not lean on the converter it checks.
template <std::size_t N>
[[nodiscard]] bool SameCharacters(const std::string& text,
                                  const std::array<std::uint8_t, N>& field) {
    std::string expected;
    for (const std::uint8_t byte : field) {
        if (byte < 0x80) {
            expected += static_cast<char>(byte);
        } else {
            expected += static_cast<char>(0xC0 | byte >> 6);
            expected += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text == expected;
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
    fuzz::Require(SameCharacters(identity.vendor, reply.standard.vendor));
    fuzz::Require(SameCharacters(identity.product, reply.standard.product));
    fuzz::Require(SameCharacters(identity.revision, reply.standard.revision));
    fuzz::Require(identity.removable == (reply.standard.removable != 0 ? "yes" : "no"));
    return 0;
}
