// SPDX-License-Identifier: GPL-3.0-or-later
// The commands the emulated drive answers, one for each row of its command table: a command
// with sub-formats that a bus file tells apart (READ TOC formats) has one for each. A new
// command goes before kCount, which counts them.
#pragma once

#include <cstddef>

namespace shim {

enum class EmulatedCommand {
    kTestUnitReady,
    kInquiry,
    kReadToc,
    kReadCdText,
    kReadTocSessionInfo,
    kReadTocFullToc,
    kReadTocOtherFormat,
    kReadSubChannelMcn,
    kReadSubChannelIsrc,
    kReadSubChannelOtherFormat,
    kGetConfiguration,
    kModeSense10,
    kReadDiscInformation,
    kReadCd,
    kCount,
};
inline constexpr std::size_t kEmulatedCommandCount =
    static_cast<std::size_t>(EmulatedCommand::kCount);

}  // namespace shim
