// SPDX-License-Identifier: GPL-3.0-or-later
// A failed command in words: what the host status and the sense data mean, so that a reader
// tells "no disc" from "becoming ready" without a table of codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "aspi/sense_names.h"
#include "wire/srb.h"

namespace aspi {

using SenseBytes = std::array<std::uint8_t, SENSE_LEN>;

// "" for 0 (no host failure).
[[nodiscard]] std::string HostStatusWords(std::uint8_t haStat);

// "Not Ready: Medium not present", from libsgutils2's tables; "" when the device sent no sense
// data (all bytes 0); "sense data unreadable" when the bytes are neither fixed nor descriptor
// format, or their additional length says more than SENSE_LEN or too little for the ASC and
// ASCQ. Reads the SENSE_LEN bytes and nothing else. Without the library the key and codes in
// hexadecimal and why there are no words: "sense key 2, ASC 3A, ASCQ 0 (no words: ...)".
[[nodiscard]] std::string SenseWords(const SenseBytes& sense);

// SenseWords of a command that ended with target status `targStat`: after CHECK CONDITION, all-zero
// sense bytes are "sense data unreadable" too, as no response code is valid.
[[nodiscard]] std::string SenseWords(std::uint8_t targStat, const SenseBytes& sense);

// The same with the words of `library` (ProcessSenseNames() above), or without any.
[[nodiscard]] std::string SenseWords(const SenseBytes& sense,
                                     const std::variant<SenseNames, std::string>& library);

}  // namespace aspi
