// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a Qt program (LD_PRELOAD) by the start-up benchmark: when the first paint of
// any widget has been handled, writes the steady clock's reading in nanoseconds and the peak
// resident set so far in KiB to the file named by TOCINFO_FIRST_FRAME_FILE and quits the
// program. The peak is read in the process at that moment, so nothing after the first frame
// (the teardown) counts. The program itself is unchanged.
#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

class FirstFrameProbe final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint) {
            m_seen = true;
            // A zero timer fires behind the rest of this paint round, once the frame is flushed.
            startTimer(0);
        }
        return QObject::eventFilter(watched, event);
    }

    void timerEvent(QTimerEvent* /*event*/) override { Report(); }

  private:
    static void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (const char* path = std::getenv("TOCINFO_FIRST_FRAME_FILE")) {
            std::ofstream(path, std::ios::trunc)
                << static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec << ' '
                << PeakResidentKiB() << '\n';
        }
        QCoreApplication::quit();
    }

    static long PeakResidentKiB() {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        return -1;
    }

    bool m_seen = false;
};

void InstallProbe() {
    QCoreApplication::instance()->installEventFilter(
        new FirstFrameProbe(QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
