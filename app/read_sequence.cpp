// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/read_sequence.h"

#include <iostream>
#include <string>
#include <variant>

#include "app/run_state.h"
#include "aspi/device_discovery.h"
#include "readers/cd_text_reader.h"
#include "readers/identity_reader.h"
#include "readers/toc_reader.h"

namespace app {
namespace {

constexpr std::string_view kNoCdRomText = "No CD-ROM device found";

}  // namespace

RunEnd RunReadSequence(SequenceServices& services, TextBoxes& boxes,
                       aspi::DeviceLocation& location) {
    aspi::DebugTrace& trace = services.trace;
    aspi::Layer& layer = services.layer;
    trace.Line("---start---");

    auto allocated = AllocateRunBlocks();
    if (const auto* problem = std::get_if<std::string>(&allocated)) {
        trace.Line("error - " + *problem);
        std::cerr << "tocinfo: " << *problem << '\n';
        return RunEnd::kReadFailed;
    }
    const std::shared_ptr<RunBlocks> blocks = std::get<std::shared_ptr<RunBlocks>>(allocated);

    GetOSVersion(boxes, services.versionQuery);

    if (const aspi::LayerCheck check = aspi::CheckLayer(layer); !check.present) {
        if (!check.problem.empty()) {
            trace.Line(check.problem);
        }
        trace.Line("error - no ASPI layer");
        // An unchanged box after a press would tell the user nothing.
        boxes.SetText(Box::Text4, "no");
        return RunEnd::kNoLayer;
    }
    boxes.SetText(Box::Text4, "yes");

    const std::int16_t adapterCount = aspi::AspiGetNumAdapters(layer);
    if (adapterCount == 0) {
        trace.Line("error - no adapters");
        // No host at all (a machine with NVMe disks only) is as driveless as hosts without one.
        boxes.SetText(Box::Text1, kNoCdRomText);
        return RunEnd::kNoCdRom;
    }
    if (!aspi::FindFirstCdRom(layer, adapterCount, location, blocks->adapterInquiry,
                              blocks->deviceQuery, trace)) {
        // Another device's answers shown as the drive's would be a failure reported as success.
        trace.Line("error - no CD-ROM device");
        boxes.SetText(Box::Text1, kNoCdRomText);
        return RunEnd::kNoCdRom;
    }

    aspi::CommandContext context{layer,
                                 services.pump,
                                 trace,
                                 services.abandoned,
                                 services.timings,
                                 /*runInCall=*/false,
                                 services.watch};
    const readers::TocDecoding toc = readers::ReadToc(
        context, location, aspi::CommandSlot{blocks->tocCommand, blocks}, blocks->tocReply);
    boxes.SetText(Box::Text1, "Host Adapter: " + std::to_string(location.adapter) +
                                  "     Device ID: " + std::to_string(location.target));
    boxes.SetText(Box::Text2, "TOC: " + toc.line);

    const readers::Identity identity =
        readers::ReadIdentity(context, location, aspi::CommandSlot{blocks->identityCommand, blocks},
                              blocks->inquiryReply);
    boxes.SetText(Box::Text5, identity.vendor);
    boxes.SetText(Box::Text6, identity.product);
    boxes.SetText(Box::Text7, identity.revision);
    boxes.SetText(Box::Text8, identity.removable);

    // One write: a box read back is not what was written (the toolkit turns a no-break space
    // into a space and a lone CR into a line break), and every write lays the box out anew.
    const readers::CdTextReading cdText = readers::ReadCdText(
        context, location, aspi::CommandSlot{blocks->cdTextCommand, blocks}, blocks->cdTextReply);
    boxes.SetText(Box::Text9, cdText.listing);
    return toc.read && identity.read && cdText.read ? RunEnd::kRead : RunEnd::kReadFailed;
}

}  // namespace app
