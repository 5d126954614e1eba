// SPDX-License-Identifier: GPL-3.0-or-later
// The headless runner: the same window offscreen, the button pressed N times, the nine boxes
// printed one a line. Besides --help and --version it prints nothing else on standard output.
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/form1.h"
#include "app/replace_file.h"
#include "app/stderr_trace.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"
#include "aspi/wait_notice_watch.h"
#include "platform/bus_choice.h"
#include "platform/command_line.h"
#include "platform/exit_status.h"
#include "platform/standard_output.h"
#include "text/escape.h"

namespace {

// Caps the loop in WaitUntilExposed: a window that the display never maps holds the run up for
// about five seconds, and then the presses go ahead regardless.
constexpr qint64 kExposeWaitMs = 5000;
// Handed to SetNumber as the bound for --presses. The press loop in main counts with an int, so a
// larger bound has to stay within int's range.
constexpr long kMaxPresses = 1000000;
// A day: far beyond any command, and far from overflowing the clock's deadline arithmetic.
constexpr long kMaxWaitMs = 86400000;

// The initial values are what holds when an option is not given. An empty screenshot means that no
// picture is taken. The two waits start from a default CommandTimings, so a run without these
// options waits as long as any other user of those defaults.
struct Options {
    long presses = 1;
    std::string screenshot;
    bool trace = false;
    bool onDisplay = false;
    long eventWaitMs = aspi::CommandTimings{}.eventWait.count();
    long pollLimitMs = aspi::CommandTimings{}.pollLimit.count();
    std::string cue;
    std::string bus;
};

constexpr platform::ProgramHelp kHelp{
    "tocinfo-headless",
    "Opens the tocinfo window offscreen, presses its button and prints the nine text boxes,\n"
    "one a line, as Text1: to Text9:. --cue SHEET reads a rip's CUE sheet as one emulated\n"
    "drive, --bus FILE (or ASPISHIM_BUS=FILE) an emulated bus;\n"
    "the demo bus is " TOCINFO_DEMO_BUS ".",
    "Exit status (the boxes are printed in every case):\n"
    "  0  every read succeeded\n"
    "  1  the boxes or the screenshot could not be written\n"
    "  2  a wrong option or value\n"
    "  3  no ASPI layer\n"
    "  4  no CD-ROM drive (no adapters, or no CD-ROM device on them)\n"
    "  5  one or more reads failed (a drive's refusal to give CD-TEXT is no failure)\n"
    "With several presses, the status is the first press's that was not 0."};

// The options, or the status to exit with (help, version, or a fault already named).
std::variant<Options, int> Parse(int argc, char** argv) {
    // Each row ties an option to the Options member that its value lands in, through a member
    // pointer. The defaults quoted in the help (1, 10000 and 60000) are plain text, separate from
    // the initial values in Options and CommandTimings, so a change there needs the same change
    // here.
    const platform::Option<Options> options[] = {
        {{"presses", "N", "Press the button N times (default 1)."},
         platform::SetNumber(&Options::presses, kMaxPresses)},
        {{"screenshot", "FILE", "Write a PNG of the window to FILE."},
         platform::SetText(&Options::screenshot)},
        {{"trace", "", "Write the diagnostic trace to standard error."},
         platform::SetFlag(&Options::trace)},
        {{"event-wait-ms", "N", "Wait at most N ms for a signalled command (default 10000)."},
         platform::SetNumber(&Options::eventWaitMs, kMaxWaitMs)},
        {{"poll-limit-ms", "N", "Poll at most N ms for a polled command (default 60000)."},
         platform::SetNumber(&Options::pollLimitMs, kMaxWaitMs)},
        {{"on-display", "",
          "Show the window on the display instead of offscreen; the screenshot\n"
          "is then of the whole screen."},
         platform::SetFlag(&Options::onDisplay)},
        {platform::kCueOption, platform::SetFileName(&Options::cue)},
        {platform::kBusOption, platform::SetFileName(&Options::bus)},
    };
    auto parsed =
        platform::ParseCommandLine<Options>(kHelp, options, platform::Arguments(argc, argv));
    if (const auto* finished = std::get_if<platform::Finished>(&parsed)) {
        return platform::WriteFinished(kHelp.name, *finished);
    }
    const Options& given = *std::get_if<Options>(&parsed);
    const platform::BusChoice bus{given.cue, given.bus};
    // The sheet and the bus are judged as a pair, so this waits until the whole line has been
    // read. A fault returns before any bus is chosen.
    if (const auto fault = platform::BusChoiceFault(bus)) {
        return platform::WriteFinished(kHelp.name, platform::UsageFault(kHelp.name, *fault));
    }
    // Must stay ahead of the QApplication in main, whose construction may start threads.
    platform::ChooseEmulatedBusBeforeThreads(bus);
    return given;
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// RunEnd grows. A failed read leaves the switch and takes the final return.
int ExitStatusOf(app::RunEnd end) {
    switch (end) {
        case app::RunEnd::kRead:
            return platform::kExitRead;
        case app::RunEnd::kReadFailed:
            break;
        case app::RunEnd::kNoLayer:
            return platform::kExitNoLayer;
        case app::RunEnd::kNoCdRom:
            return platform::kExitNoCdRom;
    }
    return platform::kExitReadFailed;
}

// A window on a real display is painted only once the server has mapped it.
void WaitUntilExposed(QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    // The events are handled once before the first test, since the window may be exposed only
    // through them. A missing window handle ends the loop after that one pass.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (window.windowHandle() != nullptr && !window.windowHandle()->isExposed() &&
             waited.elapsed() < kExposeWaitMs);
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything opens a descriptor: the system hands out the lowest free number, so
    // with one of 0 to 2 closed, a later file or socket could take that number and receive what is
    // meant for the terminal.
    platform::HoldClosedStandardDescriptors();
    QCoreApplication::setApplicationName("tocinfo-headless");
    // Parsed before the QApplication exists, so help, version and usage faults return without
    // needing a display.
    const std::variant<Options, int> parsed = Parse(argc, argv);
    if (const int* exitStatus = std::get_if<int>(&parsed)) {
        return *exitStatus;
    }
    const Options& options = *std::get_if<Options>(&parsed);
    aspi::CommandTimings timings;
    timings.eventWait = std::chrono::milliseconds(options.eventWaitMs);
    timings.pollLimit = std::chrono::milliseconds(options.pollLimitMs);
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first. It replaces a value inherited from the environment; with --on-display that value
    // stays in force.
    if (!options.onDisplay) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    aspi::NullTrace silent;
    app::StderrTrace toStderr;
    // The two sinks are different classes, so one arm is cast to their common base to give the
    // conditional a single type. The result refers to the sink itself, not to a copy.
    aspi::DebugTrace& trace = options.trace ? static_cast<aspi::DebugTrace&>(toStderr) : silent;
    // A person at a terminal sees which command a slow drive is busy with; a script sees nothing.
    aspi::WaitNoticeWatch watch(aspi::ProcessLayer(), "tocinfo-headless",
                                isatty(STDERR_FILENO) == 1, [](std::string_view text) {
                                    // A notice that does not reach the terminal leaves nothing to
                                    // say it on.
                                    platform::WriteStandardError(text);
                                });
    // Declared after the sinks and the watch, and so destroyed before them: the form keeps
    // references to both.
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands(), timings);
    form.WatchCommands(watch);
    form.CentreOnScreen();
    form.show();
    WaitUntilExposed(form);

    int exitStatus = platform::kExitRead;
    for (int press = 0; press < options.presses; ++press) {
        // click() runs the whole read sequence before it returns, so LastRunEnd already belongs to
        // this press. Later presses still run after a failure, but only the first status other
        // than 0 is kept: ends of 0, 5 and 4 give 5.
        form.Command1()->click();
        if (exitStatus == platform::kExitRead) {
            exitStatus = ExitStatusOf(form.LastRunEnd());
        }
    }
    // Let the window repaint what the presses wrote before anything is printed or grabbed.
    QApplication::processEvents();
    std::string boxes;
    // Box values start at 1, and GetText subtracts 1 to index its arrays.
    for (int box = 1; box <= app::kBoxCount; ++box) {
        boxes += "Text" + std::to_string(box) + ": " +
                 text::EscapedForOutput(form.GetText(static_cast<app::Box>(box))) + '\n';
    }
    // The screenshot is still written; the run has failed all the same.
    if (!platform::WriteStandardOutput("tocinfo-headless", boxes)) {
        // Replaces the status of the reads, so a 5 becomes a 1 here.
        exitStatus = platform::kExitFault;
    }
    if (!options.screenshot.empty()) {
        const QPixmap picture = options.onDisplay && form.screen() != nullptr
                                    ? form.screen()->grabWindow(0)
                                    : form.grab();
        const std::string shownPath = text::EscapedForOutput(options.screenshot);
        // The PNG is encoded in memory first, so a picture that cannot be encoded never reaches
        // ReplaceFile.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const std::optional<std::string> fault =
            picture.save(&buffer, "PNG")
                ? app::ReplaceFile(options.screenshot,
                                   std::span<const char>(png.constData(), png.size()))
                : std::optional<std::string>("the PNG could not be made");
        if (fault) {
            std::cerr << "tocinfo-headless: cannot write the screenshot to " << shownPath << ": "
                      << text::EscapedForOutput(*fault) << '\n';
            return platform::kExitFault;
        }
        // Goes to standard error because standard output carries only the boxes.
        std::cerr << "tocinfo-headless: screenshot written to " << shownPath << '\n';
    }
    return exitStatus;
}
