// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one window: labels, nine text boxes and the button that starts a run.
#pragma once

#include <QSocketNotifier>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "app/read_sequence.h"
#include "app/text_boxes.h"
#include "aspi/debug_trace.h"
#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "aspi/layer.h"
#include "platform/wake_timer.h"

class QPushButton;

namespace app {

class Form1 final : public QWidget, public TextBoxes, public aspi::PollPump {
  public:
    // The layer, the trace sink and the list of abandoned commands outlive the window.
    Form1(aspi::Layer& layer, aspi::DebugTrace& trace, aspi::AbandonedCommands& abandoned,
          aspi::CommandTimings timings = {});

    void SetText(Box box, std::string_view utf8) override;
    [[nodiscard]] std::string GetText(Box box) const override;

    // Sleeps in the event loop until some event arrives or `atMost` has passed.
    void ProcessPendingEvents(std::chrono::microseconds atMost) override;
    // Runs the event loop without user input until the event is signalled or the limit passes:
    // the window repaints and answers the desktop, and clicks and keys wait for the end.
    [[nodiscard]] bool WaitForEvent(platform::EventHandle event,
                                    std::chrono::milliseconds limit) override;

    // Tells `watch`, which outlives the window, of every command a press sends.
    void WatchCommands(aspi::CommandWatch& watch) { m_services.watch = &watch; }

    [[nodiscard]] QPushButton* Command1() const { return m_command1; }
    [[nodiscard]] aspi::DeviceLocation Location() const { return m_location; }
    // How the last press's run ended (the outer one's, after a nested run).
    [[nodiscard]] RunEnd LastRunEnd() const { return m_lastRunEnd; }

    // Where the window opens: centred on the screen that holds it.
    void CentreOnScreen();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Command1_Click();

    QWidget* BoxWidget(Box box) const { return m_boxes[static_cast<int>(box) - 1]; }

    SequenceServices m_services;
    aspi::DeviceLocation m_location;
    RunEnd m_lastRunEnd = RunEnd::kRead;
    QPushButton* m_command1 = nullptr;
    std::array<QWidget*, kBoxCount> m_boxes{};
    // What the program last wrote into each box, and what the box gave back right after: the
    // toolkit reads back "\n" for "\r\n", a space for a no-break space and a line break for a
    // lone CR, so a box that still holds what it held then gives back exactly what was written.
    std::array<std::string, kBoxCount> m_written{};
    std::array<QString, kBoxCount> m_shownAfterWrite{};
    // Wakes the event loop at the end of a poll's step, which can be shorter than a millisecond;
    // made by the first poll, so that a window that never polls has no timer.
    [[nodiscard]] bool PollWakeReady();
    std::unique_ptr<platform::WakeTimer> m_pollWake;
    QSocketNotifier* m_pollWakeNotifier = nullptr;
    int m_pollsRunning = 0;  // ProcessPendingEvents calls under way, nested runs' included
};

}  // namespace app
