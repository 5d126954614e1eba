// CD-TEXT replies and outcomes of any shape: the listing is the failure text alone, or the three
// header lines and at most a table's worth of numbered titles, every line closed by "\r\n".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "aspi/debug_trace.h"
#include "fuzz/decoder_input.h"
#include "readers/cdtext_decoder.h"
#include "readers/replies.h"

namespace {

constexpr std::size_t kHeaderLines = 3;
constexpr std::size_t kTitleTableSize = 100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::DecoderInput input = fuzz::SplitDecoderInput(data, size);
    const auto reply = fuzz::ReplyFrom<readers::CdTextReply>(input.reply);
    aspi::NullTrace trace;
    const readers::CdTextListing listing = readers::DecodeCdText(reply, input.outcome, trace);

    if (!input.outcome.Succeeded()) {
        fuzz::Require(listing.writes.size() == 1 &&
                      listing.writes[0] == "No CD-TEXT available on this disc...");
        return 0;
    }
    fuzz::Require(listing.writes.size() >= kHeaderLines &&
                  listing.writes.size() <= kHeaderLines + kTitleTableSize);
    fuzz::Require(listing.writes[0].starts_with("Album name: "));
    fuzz::Require(listing.writes[1].starts_with("Artist name: "));
    fuzz::Require(listing.writes[2] == std::string(45, '-') + "\r\n");
    for (std::size_t k = kHeaderLines; k < listing.writes.size(); ++k) {
        fuzz::Require(listing.writes[k].starts_with(std::to_string(k - kHeaderLines + 1) + ") "));
    }
    for (const std::string& line : listing.writes) {
        fuzz::Require(line.ends_with("\r\n"));
        // A text ends at its zero byte, so no line holds one.
        fuzz::Require(line.find('\0') == std::string::npos);
    }
    return 0;
}
