// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of one press, from the OS report to the CD-TEXT listing.
#pragma once

#include "app/os_report.h"
#include "app/text_boxes.h"
#include "aspi/abandoned_commands.h"
#include "aspi/debug_trace.h"
#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "aspi/layer.h"

namespace app {

struct SequenceServices {
    aspi::Layer& layer;
    aspi::PollPump& pump;
    aspi::DebugTrace& trace;
    aspi::AbandonedCommands& abandoned;
    aspi::CommandTimings timings;
    VersionQuery versionQuery;
    aspi::CommandWatch* watch = nullptr;  // told of each command, for a wait notice
};

// How a run ended.
enum class RunEnd {
    kRead,        // every read succeeded
    kReadFailed,  // one or more of the three reads failed, or the run's memory could not be had
    kNoLayer,     // no ASPI layer: nothing was read
    kNoCdRom,     // no adapters, or no CD-ROM device on them: nothing was read
};

// One run with state of its own, zeroed at its start; only `location` and the boxes' texts
// outlive it. A nested run (a press while a command is polled) is just another call.
RunEnd RunReadSequence(SequenceServices& services, TextBoxes& boxes,
                       aspi::DeviceLocation& location);

}  // namespace app
