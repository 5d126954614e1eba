// SPDX-License-Identifier: GPL-3.0-or-later
// One handler for each row of the command table: the reply a drive builds for a CDB that has
// passed the table's checks (a disc is there when the row needs one).
#pragma once

#include <cstdint>
#include <span>

#include "shim/emulated/drive/command_table.h"
#include "shim/emulated/drive/drive_description.h"

namespace shim::handlers {

using Cdb = std::span<const std::uint8_t, 16>;

[[nodiscard]] CommandReply TestUnitReady(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply Inquiry(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ReadTocFormatToc(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ReadTocFormatCdText(const DriveDescription& drive, Cdb cdb);
// The formats not emulated.
[[nodiscard]] CommandReply ReadTocOtherFormat(const DriveDescription& drive, Cdb cdb);

}  // namespace shim::handlers
