// SPDX-License-Identifier: GPL-3.0-or-later
// The request blocks and reply areas of one run, in one piece of memory below 4 GiB so that
// every reply address fits its block's 32-bit field.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "readers/replies.h"
#include "wire/srb.h"

namespace app {

struct RunBlocks {
    aspi::SRB_HAInquiry adapterInquiry;
    aspi::SRB_GDEVBlock deviceQuery;
    aspi::SRB_ExecSCSICmd tocCommand;
    aspi::SRB_ExecSCSICmd identityCommand;
    aspi::SRB_ExecSCSICmd cdTextCommand;
    readers::TocReply tocReply;
    readers::InquiryReply inquiryReply;
    readers::CdTextReply cdTextReply;
};

static_assert(aspi::IsWireBlock<RunBlocks>);

// Zero-filled blocks that share ownership of their memory: an abandoned command keeps the
// memory alive after the run has ended.
[[nodiscard]] std::variant<std::shared_ptr<RunBlocks>, std::string> AllocateRunBlocks();

}  // namespace app
