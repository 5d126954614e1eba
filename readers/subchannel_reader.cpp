// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/subchannel_reader.h"

#include <algorithm>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"
#include "readers/reply_bytes.h"
#include "wire/mmc_subchannel_layouts.h"

namespace readers {
namespace {

// Asks the drive for the disc's catalog number or a track's ISRC and checks the answer. Each
// reader sends its CDB through SendAndDecode, which is given the matching decoder. Both decoders
// first pass the reply through Fits, which settles length and format, and only then look at the
// valid bit and the characters. The result is one of three: a failure, an empty optional for no
// code, or the code's text.
constexpr std::size_t kDataBytes = sizeof(mmc::McnReply) - sizeof(mmc::SubChannelHeader);

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

bool IsUpperOrDigit(std::uint8_t c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z');
}

// Takes all N bytes and looks for no terminator, so the decoders check the characters before
// calling it.
template <std::size_t N>
std::string Text(const std::array<std::uint8_t, N>& field) {
    return std::string(field.begin(), field.end());
}

// Both replies are the header and 20 bytes of data, whose first byte repeats the format.
template <typename Reply>
ReadResult<Reply> Fits(std::span<const std::uint8_t> reply, std::uint8_t format) {
    // The length must count the 20 data bytes. CutShort then asks for 4 + 20 = 24 bytes, the whole
    // area, which is what lets value() below succeed.
    const auto header = ReadWire<mmc::SubChannelHeader>(reply, 0);
    if (!header || header->dataLength.Get() < kDataBytes) {
        return Invalid("invalid reply (shorter than 24 bytes)");
    }
    if (auto cut = CutShort(reply, sizeof(mmc::SubChannelHeader), header->dataLength.Get(),
                            kSubChannelReplyBytes)) {
        return *cut;
    }
    // Not cut short, the reply holds the whole struct.
    static_assert(sizeof(Reply) == kSubChannelReplyBytes);
    const Reply decoded = ReadWire<Reply>(reply, 0).value();
    // Without this test the bytes of another format would be read as a code.
    if (decoded.formatCode != format) {
        return Invalid("invalid reply (format " + std::to_string(decoded.formatCode) + ")");
    }
    return decoded;
}

}  // namespace

ReadResult<std::optional<std::string>> DecodeMcn(std::span<const std::uint8_t> reply) {
    const auto fits = Fits<mmc::McnReply>(reply, mmc::kSubChannelMcn);
    if (const auto* failure = std::get_if<ReadFailure>(&fits)) {
        return *failure;
    }
    const auto& mcn = std::get<mmc::McnReply>(fits);
    // The valid bit comes before the digits: with the bit clear the field need not hold digits,
    // and that means no number, not a bad reply.
    if ((mcn.valid & mmc::kSubChannelValidBit) == 0) {
        return std::optional<std::string>();
    }
    if (!std::all_of(mcn.mcn.begin(), mcn.mcn.end(), IsDigit)) {
        return Invalid("invalid reply (a catalog number that is not 13 digits)");
    }
    // Discs without a catalog number that still set the bit carry 13 zeros.
    const std::string text = Text(mcn.mcn);
    if (text == std::string(mmc::kMcnDigits, '0')) {
        return std::optional<std::string>();
    }
    return std::optional<std::string>(text);
}

ReadResult<std::optional<std::string>> DecodeIsrc(std::span<const std::uint8_t> reply, int track) {
    const auto fits = Fits<mmc::IsrcReply>(reply, mmc::kSubChannelIsrc);
    if (const auto* failure = std::get_if<ReadFailure>(&fits)) {
        return *failure;
    }
    const auto& isrc = std::get<mmc::IsrcReply>(fits);
    // Some drives leave the track number 0; another track's is an answer to another question.
    if (isrc.trackNumber != 0 && isrc.trackNumber != track) {
        return Invalid("invalid reply (the ISRC of track " + std::to_string(isrc.trackNumber) +
                       ")");
    }
    // The track is checked before this bit, so an answer about another track is a failure and not
    // taken as this track having no ISRC.
    if ((isrc.valid & mmc::kSubChannelValidBit) == 0) {
        return std::optional<std::string>();
    }
    // Only the set of characters is tested, not which places hold letters. Lower case is refused,
    // not converted.
    if (!std::all_of(isrc.isrc.begin(), isrc.isrc.end(), IsUpperOrDigit)) {
        return Invalid("invalid reply (an ISRC that is not 12 letters and digits)");
    }
    return std::optional<std::string>(Text(isrc.isrc));
}

ReadResult<std::optional<std::string>> ReadMcn(aspi::CommandContext& context,
                                               aspi::DeviceLocation location) {
    // The catalog number belongs to the disc, so the CDB's track number is 0.
    return SendAndDecode(context, location, ReadSubChannelCdb(mmc::kSubChannelMcn, 0),
                         kSubChannelReplyBytes, aspi::kReadMcnLabel, DecodeMcn);
}

ReadResult<std::optional<std::string>> ReadIsrc(aspi::CommandContext& context,
                                                aspi::DeviceLocation location, int track) {
    // The CDB carries the track in one byte, so it must fit there. The lambda keeps its own copy
    // of the number for DecodeIsrc to compare with the reply's.
    return SendAndDecode(
        context, location,
        ReadSubChannelCdb(mmc::kSubChannelIsrc, static_cast<std::uint8_t>(track)),
        kSubChannelReplyBytes, aspi::kReadIsrcLabel,
        [track](std::span<const std::uint8_t> reply) { return DecodeIsrc(reply, track); });
}

}  // namespace readers
