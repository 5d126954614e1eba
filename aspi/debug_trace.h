// SPDX-License-Identifier: GPL-3.0-or-later
// Diagnostic lines of a run. The window program attaches nothing; tests and the headless
// runner attach sinks of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace aspi {

class DebugTrace {
  public:
    virtual ~DebugTrace() = default;
    virtual void Line(std::string_view text) = 0;
    // Whether lines are kept at all: lines that need calls of their own are left out when not.
    [[nodiscard]] virtual bool Records() const { return true; }
};

class NullTrace final : public DebugTrace {
  public:
    void Line(std::string_view) override {}
    [[nodiscard]] bool Records() const override { return false; }
};

// A byte value as trace lines show it: upper-case hexadecimal, no prefix, no leading zeros.
[[nodiscard]] std::string TraceHex(std::uint8_t value);

}  // namespace aspi
