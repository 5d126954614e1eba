// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of standard INQUIRY data, for the window's identity texts and the report.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "aspi/command_outcome.h"
#include "readers/command_reply.h"
#include "readers/replies.h"

namespace readers {

// INQUIRY data as the drive sent it: the identification fields byte for byte, zero past the
// bytes that arrived.
struct InquiryData {
    std::array<std::uint8_t, 8> vendor{};
    std::array<std::uint8_t, 16> product{};
    std::array<std::uint8_t, 4> revision{};
    std::optional<std::uint8_t> removableByte;  // byte 1 whole; none when it did not arrive
    std::optional<bool> removable;              // its bit 7 (RMB): the medium is removable
    // The transfer ended before the additional length (byte 4) does, or before byte 4 itself.
    // The report refuses such a reply; the window shows what arrived, the rest of each field as
    // NUL characters, as it does for any reply shorter than the fields.
    std::optional<ReadFailure> cutShort;
};

// `reply` holds the bytes that arrived.
[[nodiscard]] InquiryData DecodeInquiry(std::span<const std::uint8_t> reply);

// One ISO-8859-1 character per byte, in UTF-8, untrimmed; NUL bytes stay NUL characters.
[[nodiscard]] std::string FieldText(std::span<const std::uint8_t> field);

struct Identity {
    std::string vendor;
    std::string product;
    std::string revision;
    std::string removable;  // "yes", "no", or "unknown" after a failed command
    bool read = false;      // whether the command succeeded
};

// The window's texts: the fields untrimmed, and "yes" for any non-zero byte 1 (deliberately the
// whole byte, not just RMB: a device-type modifier also counts).
[[nodiscard]] Identity DecodeIdentity(const InquiryReply& reply,
                                      const aspi::CommandOutcome& outcome);

}  // namespace readers
