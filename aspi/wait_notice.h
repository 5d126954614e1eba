// SPDX-License-Identifier: GPL-3.0-or-later
// One line on a terminal while a command keeps a person waiting: which command, on which drive,
// for how long. It appears after a second, is rewritten in place as the seconds pass and is
// wiped when the command ends; where the output is no terminal it never appears.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace aspi {

class WaitNotice {
  public:
    using Clock = std::chrono::steady_clock;
    using Write = std::function<void(std::string_view)>;

    // `program` leads the line; `terminal` says whether `write` reaches a terminal at all.
    WaitNotice(std::string program, bool terminal, Write write,
               std::function<Clock::time_point()> now);

    // A command has been sent: "READ TOC" to the drive "0:3:0 (2:0:0:2)".
    void Begin(std::string_view command, std::string_view drive);
    // Writes the line, or rewrites it, when a further whole second has passed since Begin;
    // gives when it is next due, none while no command waits or where there is no terminal.
    std::optional<Clock::time_point> Update();
    // The command has ended: the line, if shown, is wiped and the cursor left where it began.
    void End();

    static constexpr std::chrono::seconds kFirstAfter{1};

  private:
    std::string m_program;
    bool m_terminal;
    Write m_write;
    std::function<Clock::time_point()> m_now;
    std::optional<Clock::time_point> m_began;
    std::string m_command;
    std::string m_drive;
    std::chrono::seconds::rep m_shownSeconds = 0;  // 0: nothing on the terminal
    std::size_t m_shownLength = 0;
};

}  // namespace aspi
