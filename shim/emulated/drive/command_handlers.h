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
[[nodiscard]] CommandReply ReadTocSessionInfo(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ReadTocFullToc(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ReadSubChannelMcn(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ReadSubChannelIsrc(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply GetConfiguration(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ModeSense10(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ReadDiscInformation(const DriveDescription& drive, Cdb cdb);
[[nodiscard]] CommandReply ReadCd(const DriveDescription& drive, Cdb cdb);
// The formats not emulated (of READ TOC and of READ SUB-CHANNEL).
[[nodiscard]] CommandReply OtherFormat(const DriveDescription& drive, Cdb cdb);

}  // namespace shim::handlers
