// SPDX-License-Identifier: GPL-3.0-or-later
// The conventions both programs' command lines follow: --help and --version on standard output
// with exit status 0, a wrong option or value named on standard error with exit status 2.
#pragma once

#include <QCommandLineParser>

#include <optional>
#include <string_view>

#include "aspi/exit_status.h"

namespace app {

// Adds --help and --version to the program's own options in `parser` and reads the command line.
// Returns the status to exit with when the program stops here (after the help, the version or
// a fault), nothing when it goes on. QCoreApplication::applicationName() names the program.
// Needs no application object, so that --help works without a display.
[[nodiscard]] std::optional<int> ReadCommandLine(QCommandLineParser& parser, int argc, char** argv);

// Names a fault on standard error, with the way to the help; returns aspi::kExitUsage.
[[nodiscard]] int UsageFault(std::string_view fault);

// Names an option's bad value and what it takes, as UsageFault does.
[[nodiscard]] int BadValue(const QCommandLineOption& option, const QString& value,
                           std::string_view takes);

}  // namespace app
