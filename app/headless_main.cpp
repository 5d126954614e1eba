// SPDX-License-Identifier: GPL-3.0-or-later
// The headless runner: the same window offscreen, the button pressed N times, the nine boxes
// printed one a line. Besides --help and --version it prints nothing else on standard output.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/form1.h"
#include "app/replace_file.h"
#include "app/stderr_trace.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"
#include "platform/standard_output.h"
#include "text/escape.h"

namespace {

constexpr qint64 kExposeWaitMs = 5000;
constexpr long kMaxPresses = 1000000;
// A day: far beyond any command, and far from overflowing the clock's deadline arithmetic.
constexpr long kMaxWaitMs = 86400000;

struct Options {
    int presses = 1;
    std::string screenshot;
    bool trace = false;
    bool onDisplay = false;
    aspi::CommandTimings timings;
};

std::optional<long> Number(std::string_view text, long maximum) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > maximum) {
        return std::nullopt;
    }
    return value;
}

// The options, or the status to exit with (help, version, or a fault already named).
std::variant<Options, int> Parse(int argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Opens the tocinfo window offscreen, presses its button and prints the nine text boxes,\n"
        "one a line, as Text1: to Text9:. ASPISHIM_BUS=<bus file> reads an emulated bus;\n"
        "the demo bus is " TOCINFO_DEMO_BUS
        ".\n"
        "\n"
        "Exit status (the boxes are printed in every case):\n"
        "  0  every read succeeded\n"
        "  1  the boxes or the screenshot could not be written\n"
        "  2  a wrong option or value\n"
        "  3  no ASPI layer\n"
        "  4  no CD-ROM drive (no adapters, or no CD-ROM device on them)\n"
        "  5  one or more reads failed (a drive's refusal to give CD-TEXT is no failure)\n"
        "With several presses, the status is the first press's that was not 0.");
    const QCommandLineOption presses("presses", "Press the button <N> times (default 1).", "N");
    const QCommandLineOption screenshot("screenshot", "Write a PNG of the window to <FILE>.",
                                        "FILE");
    const QCommandLineOption trace("trace", "Write the diagnostic trace to standard error.");
    const QCommandLineOption eventWait(
        "event-wait-ms", "Wait at most <N> ms for a signalled command (default 10000).", "N");
    const QCommandLineOption pollLimit(
        "poll-limit-ms", "Poll at most <N> ms for a polled command (default 60000).", "N");
    const QCommandLineOption onDisplay(
        "on-display",
        "Show the window on the display instead of offscreen; the screenshot is then of the whole "
        "screen.");
    parser.addOptions({presses, screenshot, trace, eventWait, pollLimit, onDisplay});
    if (const std::optional<int> exitStatus = app::ReadCommandLine(parser, argc, argv)) {
        return *exitStatus;
    }

    Options options;
    options.trace = parser.isSet(trace);
    options.onDisplay = parser.isSet(onDisplay);
    options.screenshot = parser.value(screenshot).toStdString();
    long pressCount = options.presses;
    long eventWaitMs = options.timings.eventWait.count();
    long pollLimitMs = options.timings.pollLimit.count();
    struct NumberOption {
        const QCommandLineOption& option;
        long maximum;
        long& value;
    };
    for (const NumberOption& number : {NumberOption{presses, kMaxPresses, pressCount},
                                       NumberOption{eventWait, kMaxWaitMs, eventWaitMs},
                                       NumberOption{pollLimit, kMaxWaitMs, pollLimitMs}}) {
        if (!parser.isSet(number.option)) {
            continue;
        }
        const QString text = parser.value(number.option);
        const std::optional<long> value = Number(text.toStdString(), number.maximum);
        if (!value) {
            return app::BadValue(number.option, text,
                                 "a number from 0 to " + std::to_string(number.maximum));
        }
        number.value = *value;
    }
    options.presses = static_cast<int>(pressCount);
    options.timings.eventWait = std::chrono::milliseconds(eventWaitMs);
    options.timings.pollLimit = std::chrono::milliseconds(pollLimitMs);
    return options;
}

int ExitStatusOf(app::RunEnd end) {
    switch (end) {
        case app::RunEnd::kRead:
            return app::kExitRead;
        case app::RunEnd::kReadFailed:
            break;
        case app::RunEnd::kNoLayer:
            return app::kExitNoLayer;
        case app::RunEnd::kNoCdRom:
            return app::kExitNoCdRom;
    }
    return app::kExitReadFailed;
}

// A window on a real display is painted only once the server has mapped it.
void WaitUntilExposed(QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (window.windowHandle() != nullptr && !window.windowHandle()->isExposed() &&
             waited.elapsed() < kExposeWaitMs);
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    platform::HoldClosedStandardDescriptors();
    QCoreApplication::setApplicationName("tocinfo-headless");
    const std::variant<Options, int> parsed = Parse(argc, argv);
    if (const int* exitStatus = std::get_if<int>(&parsed)) {
        return *exitStatus;
    }
    const Options& options = *std::get_if<Options>(&parsed);
    if (!options.onDisplay) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    aspi::NullTrace silent;
    app::StderrTrace toStderr;
    aspi::DebugTrace& trace = options.trace ? static_cast<aspi::DebugTrace&>(toStderr) : silent;
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands(), options.timings);
    form.CentreOnScreen();
    form.show();
    WaitUntilExposed(form);

    int exitStatus = app::kExitRead;
    for (int press = 0; press < options.presses; ++press) {
        form.Command1()->click();
        if (exitStatus == app::kExitRead) {
            exitStatus = ExitStatusOf(form.LastRunEnd());
        }
    }
    // Let the window repaint what the presses wrote before anything is printed or grabbed.
    QApplication::processEvents();
    std::string boxes;
    for (int box = 1; box <= app::kBoxCount; ++box) {
        boxes += "Text" + std::to_string(box) + ": " +
                 text::EscapedForOutput(form.GetText(static_cast<app::Box>(box))) + '\n';
    }
    // The screenshot is still written; the run has failed all the same.
    if (!platform::WriteStandardOutput("tocinfo-headless", boxes)) {
        exitStatus = app::kExitFault;
    }
    if (!options.screenshot.empty()) {
        const QPixmap picture = options.onDisplay && form.screen() != nullptr
                                    ? form.screen()->grabWindow(0)
                                    : form.grab();
        const std::string shownPath = text::EscapedForOutput(options.screenshot);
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
            return app::kExitFault;
        }
        std::cerr << "tocinfo-headless: screenshot written to " << shownPath << '\n';
    }
    return exitStatus;
}
