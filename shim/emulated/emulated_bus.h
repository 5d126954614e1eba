// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated bus: adapters, devices, drives and discs described in a JSON bus file, or one
// drive with the disc of one CUE sheet.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "shim/backend.h"
#include "shim/clock.h"

namespace shim {

// The bus that the file describes, or nothing after one line on `errors` naming the file, the
// place and the fault.
[[nodiscard]] std::unique_ptr<Backend> LoadEmulatedBus(const std::string& path,
                                                       std::ostream& errors);

// The same on a clock of the caller's, which must outlive the bus (tests move it by hand).
[[nodiscard]] std::unique_ptr<Backend> LoadEmulatedBus(const std::string& path,
                                                       std::ostream& errors, Clock& clock);

// One CD-ROM drive with the sheet's disc, or nothing after one line on `errors` naming the sheet
// and its fault.
[[nodiscard]] std::unique_ptr<Backend> LoadCueSheetBus(const std::string& sheet,
                                                       std::ostream& errors);
[[nodiscard]] std::unique_ptr<Backend> LoadCueSheetBus(const std::string& sheet,
                                                       std::ostream& errors, Clock& clock);

}  // namespace shim
