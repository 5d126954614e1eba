// SPDX-License-Identifier: GPL-3.0-or-later
// The window program: Form1, centred, and nothing attached to the trace.
#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>

#include "app/form1.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"
#include "platform/bus_choice.h"
#include "platform/command_line.h"
#include "platform/exit_status.h"
#include "platform/standard_output.h"

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Whether the toolkit has somewhere to open the window: a display, or a platform asked for in
// the environment or by Qt's own -platform option (which Qt also takes with two dashes).
bool HasPlace(int argc, char** argv) {
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    platform::HoldClosedStandardDescriptors();
    QCoreApplication::setApplicationName("tocinfo");
    // Qt's own options (-platform, -style, -reverse ...) are the application object's: it takes
    // them out of argv before the program reads the rest. Without a display the object is made
    // offscreen, so that the help, the version and a wrong option are still answered.
    const bool placeless = !HasPlace(argc, argv);
    if (placeless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // No window will open: the toolkit's notes about its offscreen start would only bury
        // the program's own answer.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    // Desktops match the window to its desktop entry, and so to its icon, by this name.
    QGuiApplication::setDesktopFileName(TOCINFO_APP_ID);
    QApplication application(argc, argv);
    // The window's own options name what it reads.
    struct Settings {
        std::string cue;
        std::string bus;
    };
    const platform::ProgramHelp help{
        "tocinfo",
        "Shows the first CD-ROM drive's location, identity, the disc's table of contents and\n"
        "CD-TEXT. --cue SHEET reads a rip's CUE sheet as one emulated drive, --bus FILE (or\n"
        "ASPISHIM_BUS=FILE) an emulated bus, instead of this machine's drives;\n"
        "the demo bus is " TOCINFO_DEMO_BUS
        ".\n"
        "Qt's own options, such as -platform <name> or -style <name>, are taken as well.",
        ""};
    const platform::Option<Settings> options[] = {
        {platform::kCueOption, platform::SetFileName(&Settings::cue)},
        {platform::kBusOption, platform::SetFileName(&Settings::bus)},
    };
    const auto parsed =
        platform::ParseCommandLine<Settings>(help, options, platform::Arguments(argc, argv));
    if (const auto* finished = std::get_if<platform::Finished>(&parsed)) {
        return platform::WriteFinished(help.name, *finished);
    }
    const Settings& given = *std::get_if<Settings>(&parsed);
    const platform::BusChoice bus{given.cue, given.bus};
    if (const auto fault = platform::BusChoiceFault(bus)) {
        return platform::WriteFinished(help.name, platform::UsageFault(help.name, *fault));
    }
    if (placeless) {
        std::cerr << "tocinfo: no display to open the window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); tocinfo-headless prints the boxes without one\n";
        return platform::kExitFault;
    }
    // The toolkit runs threads of its own by now: its guarded calls write the environment.
    if (const auto environment = platform::EnvironmentFor(bus)) {
        qputenv(environment->set.c_str(), QByteArray::fromStdString(environment->value));
        qunsetenv(environment->unset.c_str());
    }
    aspi::NullTrace trace;
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands());
    form.CentreOnScreen();
    form.show();
    return QApplication::exec();
}
