// SPDX-License-Identifier: GPL-3.0-or-later
// tocinfo-report: the drive and the whole disc as text or JSON, through the same layer, command
// execution and discovery as the window, without Qt. The report goes to standard output, why
// nothing could be reported to standard error. It writes through the C library's streams: the
// C++ ones would set up their locales in every run, a noticeable part of a short process.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "aspi/abandoned_commands.h"
#include "aspi/cdrom_addresses.h"
#include "aspi/device_discovery.h"
#include "aspi/drive_by_name.h"
#include "aspi/layer_loader.h"
#include "aspi/wait_notice_watch.h"
#include "platform/bus_choice.h"
#include "platform/exit_status.h"
#include "platform/standard_output.h"
#include "report/cue_sheet_writer.h"
#include "report/drive_report.h"
#include "report/json_writer.h"
#include "report/options.h"
#include "report/text_writer.h"

namespace {

constexpr const char* kProgram = "tocinfo-report";

// Every command waits on its event; a polled one, which the report never sends, would sleep.
class SleepingPump final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds atMost) override {
        std::this_thread::sleep_for(atMost);
    }
};

int Refuse(std::string_view problem, int status) {
    platform::WriteStandardError(std::string(kProgram) + ": " + std::string(problem) + "\n");
    return status;
}

// Nothing to report: why, on standard error and, for a script, in a document without drives.
int Unreported(const report::Options& options, const std::string& problem, int status) {
    if (options.json &&
        !platform::WriteStandardOutput(kProgram, report::WriteJson({}, {problem}))) {
        return platform::kExitFault;
    }
    return Refuse(problem, status);
}

// A real drive's nodes, block node first; the emulated bus's drives have none to name.
std::optional<std::vector<std::string>> NodesOf(const aspi::CdRomNames& names) {
    if (!names.kernelAddress) {
        return std::nullopt;
    }
    std::vector<std::string> nodes;
    for (const std::string* node : {&names.blockNode, &names.genericNode}) {
        if (!node->empty()) {
            nodes.push_back(*node);
        }
    }
    return nodes;
}

int List(aspi::CommandContext& context, const report::Options& options,
         const std::vector<aspi::CdRomNames>& names) {
    std::vector<report::ListedDrive> drives;
    bool anyFailed = false;
    for (const aspi::CdRomNames& drive : names) {
        drives.push_back(report::ReadListedDrive(context, drive.location));
        drives.back().kernelAddress = drive.kernelAddress;
        drives.back().nodes = NodesOf(drive);
        anyFailed = anyFailed || drives.back().AnyFailedRead();
    }
    if (!platform::WriteStandardOutput(kProgram, options.json ? report::WriteListJson(drives)
                                                              : report::WriteListText(drives))) {
        return platform::kExitFault;
    }
    return anyFailed ? platform::kExitReadFailed : platform::kExitRead;
}

int Run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const auto parsed = report::ParseOptions(arguments);
    if (const auto* finished = std::get_if<report::Finished>(&parsed)) {
        if (!platform::WriteStandardOutput(kProgram, finished->out)) {
            return platform::kExitFault;
        }
        platform::WriteStandardError(finished->err);
        return finished->status;
    }
    const report::Options& options = std::get<report::Options>(parsed);
    platform::ChooseEmulatedBusBeforeThreads(options.bus);

    aspi::Layer& layer = aspi::ProcessLayer();
    if (const aspi::LayerCheck check = aspi::CheckLayer(layer); !check.present) {
        return Unreported(options,
                          check.problem.empty() ? "no ASPI layer"
                                                : "no ASPI layer: " + std::string(check.problem),
                          platform::kExitNoLayer);
    }
    const std::int16_t adapterCount = aspi::AspiGetNumAdapters(layer);
    aspi::SRB_HAInquiry adapterInquiry{};
    aspi::SRB_GDEVBlock deviceQuery{};
    std::vector<aspi::DeviceLocation> locations;
    aspi::NullTrace silent;
    const std::vector<aspi::CdRomNames> listed = aspi::ListCdRoms(layer);
    switch (options.selection) {
        case report::Selection::kFirst:
            if (aspi::DeviceLocation first; aspi::FindFirstCdRom(
                    layer, adapterCount, first, adapterInquiry, deviceQuery, silent)) {
                locations.push_back(first);
            }
            break;
        case report::Selection::kAll:
            locations = aspi::FindAllCdRoms(layer, adapterCount, adapterInquiry, deviceQuery);
            break;
        case report::Selection::kOne: {
            const aspi::DeviceLocation& drive = options.drive;
            if (drive.adapter >= adapterCount || !aspi::IsCdRomAt(layer, drive, deviceQuery)) {
                return Unreported(options,
                                  "no CD-ROM device at " + std::to_string(drive.adapter) + ":" +
                                      std::to_string(drive.target) + ":" +
                                      std::to_string(drive.lun),
                                  platform::kExitNoCdRom);
            }
            locations.push_back(drive);
            break;
        }
        case report::Selection::kNamed: {
            // Looked at even without drives: the words say what the name is.
            const aspi::NamedDrive named = aspi::FindDriveByName(listed, options.device);
            if (!named.drive) {
                return Unreported(
                    options,
                    named.problem + (named.emulated ? "; name one with --drive ADAPTER:TARGET "
                                                      "(--list shows them)"
                                                    : ""),
                    platform::kExitNoCdRom);
            }
            locations.push_back(named.drive->location);
            break;
        }
    }
    if (locations.empty()) {
        return Unreported(options, "no CD-ROM device found", platform::kExitNoCdRom);
    }

    SleepingPump pump;
    // A person at a terminal sees which command a slow drive is busy with; a script sees nothing.
    aspi::WaitNoticeWatch watch(layer, kProgram, isatty(STDERR_FILENO) == 1,
                                [](std::string_view text) { platform::WriteStandardError(text); });
    aspi::CommandContext context{layer, pump, silent, aspi::ProcessAbandonedCommands(),
                                 {},    true, &watch};
    std::vector<aspi::CdRomNames> names = aspi::NamesOf(listed, locations);
    if (options.list) {
        return List(context, options, names);
    }
    std::vector<report::DriveReport> drives;
    bool anyFailed = false;
    for (aspi::CdRomNames& drive : names) {
        drives.push_back(report::ReadDriveReport(context, drive.location, options.gaps));
        drives.back().nodes = NodesOf(drive);
        drives.back().kernelAddress = std::move(drive.kernelAddress);
        anyFailed = anyFailed || drives.back().AnyFailedRead();
    }
    if (options.cueSheet) {
        const report::DriveReport& only = drives.front();
        if (!only.disc) {
            return Refuse("no disc to write a CUE sheet of", platform::kExitReadFailed);
        }
        if (!platform::WriteStandardOutput(
                kProgram, report::WriteCueSheet(*only.disc, options.cueFilePattern))) {
            return platform::kExitFault;
        }
        return anyFailed ? platform::kExitReadFailed : platform::kExitRead;
    }
    if (!platform::WriteStandardOutput(
            kProgram, options.json ? report::WriteJson(drives) : report::WriteText(drives))) {
        return platform::kExitFault;
    }
    return anyFailed ? platform::kExitReadFailed : platform::kExitRead;
}

}  // namespace

int main(int argc, char** argv) {
    platform::HoldClosedStandardDescriptors();
    int status = platform::kExitFault;
    // Nothing on the run path throws on purpose; an allocation failure or a writer's fault
    // still ends with one line and a status of its own, not an abort.
    try {
        status = Run(argc, argv);
    } catch (const std::exception& error) {
        status = Refuse(std::string("stopped: ") + error.what(), platform::kExitFault);
    }
#if TOCINFO_QUICK_EXIT
    // Everything is written and flushed. Taking the process apart object by object, down to
    // joining the layer's worker thread, is only time spent; the sanitizer builds end the usual
    // way, so that their leak check still runs.
    std::_Exit(status);
#else
    return status;
#endif
}
