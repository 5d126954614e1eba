// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a real display server as a desktop user meets it: real key presses and clicks
// on an X server (Xvfb and xdotool), and the program opened natively on a Wayland compositor
// (weston's headless backend).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/form_layout.h"
#include "platform/event.h"
#include "tests/support/fake_layer.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"
#include "wire/block_fields.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::FakeLayer;

bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process with its output discarded, ended with SIGTERM when the test is done with it.
class Child {
  public:
    // Descriptors without close-on-exec, such as a pipe's, are inherited.
    explicit Child(std::vector<std::string> argv) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (std::string& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    [[nodiscard]] bool Started() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
};

// Processes events until `done` holds or `limit` passes.
template <typename Condition>
bool ProcessEventsUntil(Condition done, std::chrono::milliseconds limit = 3s) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit.count()) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString FocusName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused->objectName() : QString();
}

// One Xvfb server for the test process (its display number from -displayfd) and the program's
// QApplication on it through the X platform plugin.
class OnXServer : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!Installed("Xvfb") || !Installed("xdotool")) {
            std::exit(77);
        }
        int displayPipe[2];
        ASSERT_EQ(pipe(displayPipe), 0);
        s_server = new Child({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0",
                              "1024x768x24", "-nolisten", "tcp"});
        close(displayPipe[1]);
        ASSERT_TRUE(s_server->Started());
        std::string number;
        char c = 0;
        while (read(displayPipe[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        close(displayPipe[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "window_on_display_tests";
        static char* argv[] = {name, nullptr};
        s_application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete s_application;
        delete s_server;
    }

    // The window shown, mapped and holding the keyboard focus on Command1.
    static void ShowActive(app::Form1& form) {
        form.move(100, 100);
        form.show();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return form.windowHandle() != nullptr && form.windowHandle()->isExposed(); }));
        form.activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([&] { return form.isActiveWindow(); }));
        form.Command1()->setFocus();
        ASSERT_TRUE(ProcessEventsUntil([] { return FocusName() == "Command1"; }));
    }

    static inline Child* s_server = nullptr;
    static inline QApplication* s_application = nullptr;
};

TEST_F(OnXServer, TabWalksTheWholeFocusOrderBothWaysWithoutTypingIntoABox) {
    FakeLayer layer;
    aspi::NullTrace trace;
    aspi::AbandonedCommands abandoned;
    app::Form1 form(layer, trace, abandoned);
    ShowActive(form);

    auto walk = [](const char* key, const std::vector<std::string>& expected) {
        std::vector<std::string> reached;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const QString before = FocusName();
            EXPECT_EQ(std::system((std::string("xdotool key ") + key).c_str()), 0);
            ProcessEventsUntil([&] { return FocusName() != before; });
            reached.push_back(FocusName().toStdString());
        }
        EXPECT_EQ(reached, expected) << key;
    };
    std::vector<std::string> forwards;
    for (std::size_t i = 1; i <= app::kFocusOrder.size(); ++i) {
        forwards.push_back(app::kFocusOrder[i % app::kFocusOrder.size()]);
    }
    walk("Tab", forwards);
    std::vector<std::string> backwards;
    for (std::size_t i = app::kFocusOrder.size(); i > 0; --i) {
        backwards.push_back(app::kFocusOrder[i - 1]);
    }
    walk("shift+Tab", backwards);

    EXPECT_EQ(form.findChild<QPlainTextEdit*>("Text2")->toPlainText(), "Text2");
    EXPECT_EQ(form.findChild<QPlainTextEdit*>("Text9")->toPlainText(), "Text9");
}

// The first TOC command completes only after 9 seconds, signalling its event as a layer does;
// every other command completes during the call with an empty reply.
class SlowTocLayer final : public FakeLayer {
  public:
    SlowTocLayer() {
        supportWord = 0x0101;  // one adapter
        adapters = {testing_support::FakeAdapter{true, {{{3, 0}, aspi::DTYPE_CDROM}}}};
        execute = [this](aspi::SRB_ExecSCSICmd& block) {
            const bool toc = block.CDBByte[0] == 0x43 && block.CDBByte[2] == 0;
            if (toc && !m_slowDone) {
                m_slowDone = true;
                tocPending = true;
                m_completer = std::thread([this, &block] {
                    std::this_thread::sleep_for(9s);
                    tocPending = false;
                    platform::SetEvent(static_cast<platform::EventHandle>(
                        aspi::FromEventField(block.SRB_PostProc.Get())));
                    aspi::StoreStatus(block, aspi::SS_ERR);
                });
                return;
            }
            if (tocPending) {
                submittedDuringTheWait = true;
            }
            aspi::StoreStatus(block, aspi::SS_ERR);
        };
    }
    SlowTocLayer(const SlowTocLayer&) = delete;
    SlowTocLayer& operator=(const SlowTocLayer&) = delete;
    ~SlowTocLayer() override {
        if (m_completer.joinable()) {
            m_completer.join();
        }
    }

    std::atomic<bool> tocPending{false};
    std::atomic<bool> submittedDuringTheWait{false};

  private:
    bool m_slowDone = false;
    std::thread m_completer;
};

TEST_F(OnXServer, DuringANineSecondTocWaitTheWindowRepaintsAndHoldsClicksUntilTheEnd) {
    SlowTocLayer layer;
    aspi::NullTrace trace;
    aspi::AbandonedCommands abandoned;
    app::Form1 form(layer, trace, abandoned);
    ShowActive(form);
    auto* text4 = form.findChild<QLineEdit*>("Text4");

    // Every quarter of a second Text4 is asked to repaint; its paints are counted by second.
    struct PaintCounter final : QObject {
        QElapsedTimer since;
        std::vector<int> perSecond = std::vector<int>(12, 0);
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && since.isValid()) {
                const auto second = static_cast<std::size_t>(since.elapsed() / 1000);
                if (second < perSecond.size()) {
                    ++perSecond[second];
                }
            }
            return QObject::eventFilter(watched, event);
        }
    } paints;
    text4->installEventFilter(&paints);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, text4, [text4] { text4->update(); });
    repaint.start(250);

    // Half a second into the wait the user clicks the button again, a real click.
    std::vector<std::string> text1DuringTheWait;
    const QPoint button = form.Command1()->mapToGlobal(form.Command1()->rect().center());
    QTimer::singleShot(500ms, &form, [&] {
        const std::string click = "xdotool mousemove " + std::to_string(button.x()) + " " +
                                  std::to_string(button.y()) + " click 1";
        EXPECT_EQ(std::system(click.c_str()), 0);
        text1DuringTheWait.push_back(form.findChild<QLineEdit*>("Text1")->text().toStdString());
    });
    QTimer::singleShot(8s, &form, [&] {
        text1DuringTheWait.push_back(form.findChild<QLineEdit*>("Text1")->text().toStdString());
    });

    const auto pressed = std::chrono::steady_clock::now();
    paints.since.start();
    form.Command1()->click();
    const auto ran = std::chrono::steady_clock::now() - pressed;

    EXPECT_GE(ran, 8900ms);
    EXPECT_EQ(text1DuringTheWait, (std::vector<std::string>{"Text1", "Text1"}));
    EXPECT_EQ(form.findChild<QLineEdit*>("Text1")->text().toStdString(),
              "Host Adapter: 0     Device ID: 3");
    for (std::size_t second = 0; second < 9; ++second) {
        EXPECT_GE(paints.perSecond[second], 2) << "second " << second;
    }
    EXPECT_FALSE(layer.submittedDuringTheWait);
    // The held click is not lost: it runs the sequence once the wait is over.
    const std::size_t before = layer.submitted.size();
    EXPECT_TRUE(ProcessEventsUntil([&] { return layer.submitted.size() > before; }));
}

TEST(OnWayland, TheProgramOpensNativelyOnAHeadlessCompositorAndReadsOnce) {
    if (!Installed("weston")) {
        std::exit(77);
    }
    // mkdtemp makes it the owner's alone, as a runtime directory must be.
    const testing_support::TempDirectory runtimeDirectory;
    const std::filesystem::path& runtime = runtimeDirectory.Path();
    const std::string socket = "tocinfo-test";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    {
        Child compositor({"weston", "--backend=headless-backend.so", "--socket=" + socket,
                          "--shell=kiosk-shell.so", "--idle-time=0"});
        ASSERT_TRUE(compositor.Started());
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::exists(runtime / socket) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(std::filesystem::exists(runtime / socket)) << "weston did not start";

        // Natively: the Wayland plug-in and nothing else, no X server to fall back on. The
        // Wayland client library and the graphics libraries that the plug-in loads and unloads
        // again leave allocations behind that no caller can free, so the sanitizer build's leak
        // check is off for this one run; every other test checks the program's own code.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const auto result = testing_support::RunCommand(
            "env -u DISPLAY ASAN_OPTIONS='" + std::string(sanitizer != nullptr ? sanitizer : "") +
            ":detect_leaks=0' QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=" + socket +
            " ASPISHIM_BUS=" TOCINFO_SOURCE_DIR "/samples/demo-bus.json " TOCINFO_BIN_DIR
            "/tocinfo-headless --on-display 2>/dev/null");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_THAT(result.output, testing::HasSubstr("Text1: Host Adapter: 0     Device ID: 3\n"));
        EXPECT_THAT(result.output, testing::HasSubstr("Text4: yes\n"));
        EXPECT_THAT(result.output, testing::HasSubstr("Text5: LUMENTEK\n"));
    }
}

}  // namespace
