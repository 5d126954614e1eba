// SPDX-License-Identifier: GPL-3.0-or-later
// Drives that read READ TOC's format from an older place in the CDB answer every format with
// the plain TOC (format 0). Such a reply is told by its shape, so that it reads as the drive
// not having the format asked for rather than as a reply of that format gone wrong.
#pragma once

#include <cstdint>
#include <span>

#include "readers/command_reply.h"

namespace readers {

// A header of first and last track (1 to 99) whose data length counts one descriptor per track
// and the lead-out's, and those descriptors in order (0xAA last), each with its reserved bytes
// zero, as far as the reply area holds them.
[[nodiscard]] bool IsPlainToc(std::span<const std::uint8_t> reply);

// `decode`, unless the reply is the plain TOC: then the refusal that the drive lacks the format.
template <typename Decode>
[[nodiscard]] auto UnlessPlainToc(Decode decode) {
    return [decode](std::span<const std::uint8_t> reply) -> decltype(decode(reply)) {
        if (IsPlainToc(reply)) {
            return ReadFailure{"the drive answered with the plain TOC (format 0)", true, false,
                               true};
        }
        return decode(reply);
    };
}

}  // namespace readers
