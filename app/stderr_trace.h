#pragma once

#include <iostream>
#include <string_view>

#include "aspi/debug_trace.h"

namespace app {

// Trace lines on standard error as they happen, for the headless runner's --trace.
class StderrTrace final : public aspi::DebugTrace {
  public:
    void Line(std::string_view text) override { std::cerr << text << '\n' << std::flush; }
};

}  // namespace app
