// SPDX-License-Identifier: GPL-3.0-or-later
// The window program: Form1, centred, and nothing attached to the trace.
#include <QApplication>
#include <QCommandLineParser>

#include <optional>

#include "app/command_line.h"
#include "app/form1.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName("tocinfo");
    // The window has no options of its own; the command line is read before the application
    // object, which needs a display.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows the first CD-ROM drive's location, identity, the disc's table of contents and\n"
        "CD-TEXT. ASPISHIM_BUS=<bus file> reads an emulated bus instead of this machine's drives;\n"
        "the demo bus is " TOCINFO_DEMO_BUS ".");
    if (const std::optional<int> exitStatus = app::ReadCommandLine(parser, argc, argv)) {
        return *exitStatus;
    }
    // Desktops match the window to its desktop entry, and so to its icon, by this name.
    QGuiApplication::setDesktopFileName(TOCINFO_APP_ID);
    QApplication application(argc, argv);
    aspi::NullTrace trace;
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands());
    form.CentreOnScreen();
    form.show();
    return QApplication::exec();
}
