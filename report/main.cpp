// SPDX-License-Identifier: GPL-3.0-or-later
// tocinfo-report: the drive and the whole disc as text or JSON, through the same layer, command
// execution and discovery as the window, without Qt. The report goes to standard output, why
// nothing could be reported to standard error. It writes through the C library's streams: the
// C++ ones would set up their locales in every run, a noticeable part of a short process.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "aspi/abandoned_commands.h"
#include "aspi/cdrom_addresses.h"
#include "aspi/device_discovery.h"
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

// False when the text did not all reach the stream's file.
bool Write(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

int Refuse(std::string_view problem, int status) {
    // Where even standard error takes nothing, the status is all that is left to say it.
    static_cast<void>(Write(stderr, std::string(kProgram) + ": " + std::string(problem) + "\n"));
    return status;
}

int Run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const auto parsed = report::ParseOptions(arguments);
    if (const auto* finished = std::get_if<report::Finished>(&parsed)) {
        if (!platform::WriteStandardOutput(kProgram, finished->out)) {
            return platform::kExitFault;
        }
        static_cast<void>(Write(stderr, finished->err));
        return finished->status;
    }
    const report::Options& options = std::get<report::Options>(parsed);
    platform::ChooseEmulatedBusBeforeThreads(options.bus);

    aspi::Layer& layer = aspi::ProcessLayer();
    if (const aspi::LayerCheck check = aspi::CheckLayer(layer); !check.present) {
        return Refuse(check.problem.empty() ? "no ASPI layer"
                                            : "no ASPI layer: " + std::string(check.problem),
                      platform::kExitNoLayer);
    }
    const std::int16_t adapterCount = aspi::AspiGetNumAdapters(layer);
    aspi::SRB_HAInquiry adapterInquiry{};
    aspi::SRB_GDEVBlock deviceQuery{};
    std::vector<aspi::DeviceLocation> locations;
    aspi::NullTrace silent;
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
                return Refuse("no CD-ROM device at " + std::to_string(drive.adapter) + ":" +
                                  std::to_string(drive.target) + ":" + std::to_string(drive.lun),
                              platform::kExitNoCdRom);
            }
            locations.push_back(drive);
            break;
        }
    }
    if (locations.empty()) {
        return Refuse("no CD-ROM device found", platform::kExitNoCdRom);
    }

    SleepingPump pump;
    // A person at a terminal sees which command a slow drive is busy with; a script sees nothing.
    aspi::WaitNoticeWatch watch(
        layer, kProgram, isatty(STDERR_FILENO) == 1,
        [](std::string_view text) { static_cast<void>(Write(stderr, text)); });
    aspi::CommandContext context{layer, pump, silent, aspi::ProcessAbandonedCommands(),
                                 {},    true, &watch};
    std::vector<report::DriveReport> drives;
    bool anyFailed = false;
    std::vector<std::optional<std::string>> kernelAddresses =
        aspi::KernelAddressesOf(layer, locations);
    for (std::size_t k = 0; k < locations.size(); ++k) {
        drives.push_back(report::ReadDriveReport(context, locations[k], options.gaps));
        drives.back().kernelAddress = std::move(kernelAddresses[k]);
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
