// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <string>

#include "platform/standard_output.h"
#include "text/escape.h"

namespace app {
namespace {

std::string ProgramName() {
    return QCoreApplication::applicationName().toStdString();
}

// Arguments as a fault repeats them: escaped like every other text for the terminal.
std::string Printable(const QString& text) {
    return text::EscapedForOutput(text.toStdString());
}

std::string Quoted(const QString& argument) {
    return '\'' + Printable(argument) + '\'';
}

// Qt gives the name without its dashes; one letter was a short option.
std::string OptionAsTyped(const QString& name) {
    return Quoted((name.size() == 1 ? "-" : "--") + name);
}

// Qt names the program only through an application object, which the window program cannot make
// without a display; the usage line is written here instead.
std::string HelpText(const QCommandLineParser& parser) {
    const std::string qtText = parser.helpText().toStdString();
    const std::size_t firstLineEnd = qtText.find('\n');
    const std::string rest = firstLineEnd == std::string::npos ? "" : qtText.substr(firstLineEnd);
    return "Usage: " + ProgramName() + " [options]" + rest;
}

}  // namespace

std::optional<int> ReadCommandLine(QCommandLineParser& parser, int argc, char** argv) {
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version("version", "Show the program's name and version and exit.");
    parser.addOption(help);
    parser.addOption(version);

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (!parser.parse(arguments)) {
        // Qt reports only one fault; an unknown option is the one worth naming first.
        const QStringList unknown = parser.unknownOptionNames();
        return UsageFault(unknown.isEmpty() ? Printable(parser.errorText())
                                            : "unknown option " + OptionAsTyped(unknown.first()));
    }
    if (parser.isSet(help)) {
        return platform::WriteStandardOutput(ProgramName(), HelpText(parser)) ? 0 : kExitFault;
    }
    if (parser.isSet(version)) {
        return platform::WriteStandardOutput(ProgramName(),
                                             ProgramName() + " " TOCINFO_VERSION "\n")
                   ? 0
                   : kExitFault;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return UsageFault("unexpected argument " + Quoted(parser.positionalArguments().first()));
    }
    return std::nullopt;
}

int UsageFault(std::string_view fault) {
    const std::string program = ProgramName();
    std::cerr << program << ": " << fault << "\nTry '" << program
              << " --help' for more information.\n";
    return kExitUsage;
}

int BadValue(const QCommandLineOption& option, const QString& value, std::string_view takes) {
    return UsageFault(OptionAsTyped(option.names().constLast()) + " takes " + std::string(takes) +
                      ", not " + Quoted(value));
}

}  // namespace app
