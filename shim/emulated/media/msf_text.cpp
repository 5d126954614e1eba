// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/msf_text.h"

#include <charconv>

namespace shim {
namespace {

// Reads an "MM:SS:FF" address by checking its shape first and then each pair of digits against its
// own exclusive limit.
std::optional<std::uint8_t> TwoDigits(std::string_view text, std::uint8_t limit) {
    if (text.size() != 2) {
        return std::nullopt;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 2, value);
    // A number that stops early, such as "5 ", parses without an error, so the end pointer is what
    // proves that both characters were digits.
    if (error != std::errc() || end != text.data() + 2 || value >= limit) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::optional<Msf> ParseMsf(std::string_view text) {
    // The size is tested first, so that the indexing here and the substr calls below stay in
    // range.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
        return std::nullopt;
    }
    const auto minute = TwoDigits(text.substr(0, 2), 100);
    const auto second = TwoDigits(text.substr(3, 2), 60);
    const auto frame = TwoDigits(text.substr(6, 2), 75);
    if (!minute || !second || !frame) {
        return std::nullopt;
    }
    return Msf{*minute, *second, *frame};
}

}  // namespace shim
