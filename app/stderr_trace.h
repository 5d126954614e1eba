// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iostream>
#include <string_view>

#include "aspi/debug_trace.h"
#include "text/escape.h"

namespace app {

// Trace lines on standard error as they happen, for the headless runner's --trace. They quote
// disc texts and the layer's words, so they are escaped like standard output: nothing from a
// drive or a file reaches the terminal raw.
class StderrTrace final : public aspi::DebugTrace {
  public:
    void Line(std::string_view text) override {
        std::cerr << text::EscapedForOutput(text) << '\n' << std::flush;
    }
};

}  // namespace app
