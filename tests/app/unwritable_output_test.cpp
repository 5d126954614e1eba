// SPDX-License-Identifier: GPL-3.0-or-later
// Every program's standard output, when it takes nothing: a full device, a closed descriptor,
// a pipe without a reader (SIGPIPE ignored, as a shell or supervisor may leave it). Each form of
// output must end in one line on standard error and exit status 1, never in a silent success.
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace {

constexpr int kExitFault = 1;

struct Form {
    const char* name;
    const char* program;
    const char* arguments;  // shell words
};

struct Sink {
    const char* name;
    std::string redirection;
    const char* reason;  // as the C library words its errno
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A pipe whose reading end is closed; the programs inherit the writing end and SIGPIPE ignored.
class ReaderlessPipe {
  public:
    ReaderlessPipe() : m_previous(std::signal(SIGPIPE, SIG_IGN)) {
        if (pipe(m_ends) == 0) {
            close(m_ends[0]);
        }
    }
    ReaderlessPipe(const ReaderlessPipe&) = delete;
    ReaderlessPipe& operator=(const ReaderlessPipe&) = delete;
    ~ReaderlessPipe() {
        close(m_ends[1]);
        static_cast<void>(std::signal(SIGPIPE, m_previous));
    }
    [[nodiscard]] int WritingEnd() const { return m_ends[1]; }

  private:
    void (*m_previous)(int);
    int m_ends[2] = {-1, -1};
};

TEST(UnwritableOutput, EveryProgramAndFormFails) {
    const Form forms[] = {
        {"window help", "tocinfo", "--help"},
        {"window version", "tocinfo", "--version"},
        {"runner help", "tocinfo-headless", "--help"},
        {"runner version", "tocinfo-headless", "--version"},
        {"runner boxes", "tocinfo-headless", ""},
        {"report help", "tocinfo-report", "--help"},
        {"report version", "tocinfo-report", "--version"},
        {"report as text", "tocinfo-report", ""},
        {"report as JSON", "tocinfo-report", "--json"},
        {"list as text", "tocinfo-report", "--list"},
        {"list as JSON", "tocinfo-report", "--list --json"},
        {"CUE sheet", "tocinfo-report", "--cuesheet"},
    };
    const ReaderlessPipe pipe;
    ASSERT_GE(pipe.WritingEnd(), 0);
    const Sink sinks[] = {
        {"full device", ">/dev/full", "No space left on device"},
        {"closed descriptor", ">&-", "Bad file descriptor"},
        {"pipe without a reader", ">&" + std::to_string(pipe.WritingEnd()), "Broken pipe"},
    };
    const testing_support::TempDirectory dir;
    const std::string errorsFile = (dir.Path() / "errors").string();
    for (const Form& form : forms) {
        for (const Sink& sink : sinks) {
            SCOPED_TRACE(std::string(form.name) + ", " + sink.name);
            const auto result = testing_support::RunCommand(
                "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" +
                dir.Path().string() +
                " ASPISHIM_BUS=" TOCINFO_SOURCE_DIR "/samples/demo-bus.json " TOCINFO_BIN_DIR "/" +
                form.program + " " + form.arguments + " " + sink.redirection + " 2>" + errorsFile);
            EXPECT_EQ(result.exitCode, kExitFault);
            EXPECT_EQ(ReadFile(errorsFile),
                      std::string(form.program) +
                          ": cannot write to standard output: " + sink.reason + "\n");
        }
    }
}

}  // namespace
