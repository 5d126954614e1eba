// SPDX-License-Identifier: GPL-3.0-or-later
// CD-TEXT replies and outcomes of any shape: the listing is the failure text alone, or valid
// UTF-8 without a NUL that starts with the album line and closes with "\r\n".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "aspi/debug_trace.h"
#include "fuzz/decoder_input.h"
#include "readers/cd_text_decoder.h"
#include "readers/character_code.h"
#include "readers/replies.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view kNoCdText = "No CD-TEXT available on this disc...";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::DecoderInput input = fuzz::SplitDecoderInput(data, size);
    const auto reply = fuzz::ReplyFrom<readers::CdTextReply>(input.reply);
    aspi::NullTrace trace;
    const std::string listing = readers::DecodeCdText(reply, input.outcome, trace);

    if (!input.outcome.Succeeded() || listing == kNoCdText) {
        fuzz::Require(listing == kNoCdText);
        return 0;
    }
    fuzz::Require(listing.starts_with("Album name: "));
    fuzz::Require(listing.find("\r\nArtist name: ") != std::string::npos);
    fuzz::Require(listing.find("\r\n" + std::string(45, '-') + "\r\n") != std::string::npos);
    fuzz::Require(listing.ends_with("\r\n"));
    // A NUL would end what the box shows, and the box takes UTF-8.
    fuzz::Require(listing.find('\0') == std::string::npos);
    fuzz::Require(text::IsValidUtf8(listing));
    return 0;
}
