// The headless runner: the same window offscreen, the button pressed N times, the nine boxes
// printed one a line. It prints nothing else on standard output.
#include <QApplication>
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

#include "app/escaped_text.h"
#include "app/form1.h"
#include "app/stderr_trace.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"

namespace {

constexpr const char* kUsage =
    "usage: tocinfo-headless [--presses N] [--screenshot FILE] [--trace]\n"
    "                        [--event-wait-ms N] [--poll-limit-ms N] [--on-display]\n"
    "  --on-display  show the window on the display instead of offscreen; the screenshot\n"
    "                is then of the whole screen\n";

constexpr qint64 kExposeWaitMs = 5000;

struct Options {
    int presses = 1;
    std::string screenshot;
    bool trace = false;
    bool onDisplay = false;
    aspi::CommandTimings timings;
};

std::optional<long> Number(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--on-display") {
            options.onDisplay = true;
        } else if (argument == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (argument == "--presses" && hasValue) {
            const auto value = Number(argv[++i]);
            if (!value || *value > 1000000) {
                return std::nullopt;
            }
            options.presses = static_cast<int>(*value);
        } else if ((argument == "--event-wait-ms" || argument == "--poll-limit-ms") && hasValue) {
            const auto value = Number(argv[++i]);
            if (!value) {
                return std::nullopt;
            }
            (argument == "--event-wait-ms" ? options.timings.eventWait
                                           : options.timings.pollLimit) =
                std::chrono::milliseconds(*value);
        } else {
            return std::nullopt;
        }
    }
    return options;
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
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    if (!options->onDisplay) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    aspi::NullTrace silent;
    app::StderrTrace toStderr;
    aspi::DebugTrace& trace = options->trace ? static_cast<aspi::DebugTrace&>(toStderr) : silent;
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands(),
                    options->timings);
    form.CentreOnScreen();
    form.show();
    WaitUntilExposed(form);

    for (int press = 0; press < options->presses; ++press) {
        form.Command1()->click();
    }
    // Let the window repaint what the presses wrote before anything is printed or grabbed.
    QApplication::processEvents();
    for (int box = 1; box <= app::kBoxCount; ++box) {
        std::cout << "Text" << box << ": "
                  << app::EscapedForOutput(form.GetText(static_cast<app::Box>(box))) << '\n';
    }
    std::cout.flush();
    if (!options->screenshot.empty()) {
        const QPixmap picture = options->onDisplay && form.screen() != nullptr
                                    ? form.screen()->grabWindow(0)
                                    : form.grab();
        if (!picture.save(QString::fromStdString(options->screenshot), "PNG")) {
            std::cerr << "tocinfo-headless: cannot write " << options->screenshot << '\n';
            return 1;
        }
        std::cerr << "tocinfo-headless: screenshot written to " << options->screenshot << '\n';
    }
    return 0;
}
