// SPDX-License-Identifier: GPL-3.0-or-later
// READ SUB-CHANNEL replies of any shape, read as an MCN and as track 1's ISRC: a code is given
// only as 13 digits or 12 upper-case letters and digits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "fuzz/decoder_input.h"
#include "readers/subchannel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> reply(data, size);
    const auto mcn = readers::DecodeMcn(reply);
    if (const auto* code = std::get_if<std::optional<std::string>>(&mcn); code && *code) {
        fuzz::Require((*code)->size() == 13 &&
                      std::all_of((*code)->begin(), (*code)->end(),
                                  [](char c) { return c >= '0' && c <= '9'; }) &&
                      **code != "0000000000000");
    }
    const auto isrc = readers::DecodeIsrc(reply, 1);
    if (const auto* code = std::get_if<std::optional<std::string>>(&isrc); code && *code) {
        fuzz::Require((*code)->size() == 12 &&
                      std::all_of((*code)->begin(), (*code)->end(), [](char c) {
                          return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
                      }));
    }
    return 0;
}
