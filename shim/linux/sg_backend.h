// SPDX-License-Identifier: GPL-3.0-or-later
// Real drives, through the kernel's SCSI generic driver.
#pragma once

#include <memory>

#include "shim/backend.h"

namespace shim {

[[nodiscard]] std::unique_ptr<Backend> MakeSgBackend();

}  // namespace shim
