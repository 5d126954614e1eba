// SPDX-License-Identifier: GPL-3.0-or-later
// Carries out one request block against a backend: what SendASPI32CommandEx does.
#pragma once

#include <cstdint>

#include "shim/backend.h"

namespace shim {

std::uint32_t Dispatch(Backend& backend, void* requestBlock);

}  // namespace shim
