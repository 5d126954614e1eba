// SPDX-License-Identifier: GPL-3.0-or-later
// A backend around another that sends a command again while the retry policy says so, on the
// layer's clock, and completes it with the last attempt's result and the number of attempts.
#pragma once

#include <memory>

#include "shim/backend.h"
#include "shim/clock.h"

namespace shim {

// `clock` must outlive the result; it is the one the inner backend runs on, so that tests move
// both by hand.
[[nodiscard]] std::unique_ptr<Backend> WithRetries(std::unique_ptr<Backend> inner, Clock& clock);

}  // namespace shim
