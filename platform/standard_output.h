// SPDX-License-Identifier: GPL-3.0-or-later
// Standard output that says when it fails. A program whose output went nowhere (a full disk, a
// closed descriptor, a pipe whose reader left) must not tell its caller that it succeeded.
#pragma once

#include <string_view>

namespace platform {

// Puts /dev/null, open for reading only, on each of the descriptors 0, 1 and 2 that is closed.
// Otherwise the next file, socket or pipe the process opens takes the lowest free number and
// the program's output lands in it; this way a write there fails as it should.
void HoldClosedStandardDescriptors();

// Writes all of `text` to the C library's standard output and flushes it. A failed or short
// write is named in one line on standard error after `program` ("PROGRAM: cannot write to
// standard output: REASON"), and the answer is false.
[[nodiscard]] bool WriteStandardOutput(std::string_view program, std::string_view text);

// Writes `text` to the C library's standard error and flushes it. Where even standard error takes
// nothing, the exit status is all that is left to say it, so nothing is answered.
void WriteStandardError(std::string_view text);

}  // namespace platform
