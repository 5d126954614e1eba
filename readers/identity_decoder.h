// SPDX-License-Identifier: GPL-3.0-or-later
// Turns INQUIRY data into the drive's identity texts.
#pragma once

#include <string>

#include "aspi/command_outcome.h"
#include "readers/replies.h"

namespace readers {

struct Identity {
    std::string vendor;
    std::string product;
    std::string revision;
    std::string removable;  // "yes", "no", or "unknown" after a failed command
    bool read = false;      // whether the command succeeded
};

// One ISO-8859-1 character per reply byte, in UTF-8; NUL bytes stay NUL characters.
[[nodiscard]] Identity DecodeIdentity(const InquiryReply& reply,
                                      const aspi::CommandOutcome& outcome);

}  // namespace readers
