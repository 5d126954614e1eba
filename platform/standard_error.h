// SPDX-License-Identifier: GPL-3.0-or-later
// The process's standard error as a C++ stream, made on its first use. The standard library's
// own std::cerr is set up, with its locales, in every process that links it: a cost a short
// command-line run pays in full although it usually writes nothing there.
#pragma once

#include <ostream>

namespace platform {

// Unbuffered, as std::cerr is: each piece written is one write to descriptor 2, so that a line
// written as one piece stays whole beside another thread's.
[[nodiscard]] std::ostream& StandardError();

}  // namespace platform
