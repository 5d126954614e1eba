// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/wait_notice.h"

#include <algorithm>
#include <utility>

namespace aspi {

WaitNotice::WaitNotice(std::string program, bool terminal, Write write,
                       std::function<Clock::time_point()> now)
    : m_program(std::move(program)),
      m_terminal(terminal),
      m_write(std::move(write)),
      m_now(std::move(now)) {}

void WaitNotice::Begin(std::string_view command, std::string_view drive) {
    End();
    m_began = m_now();
    m_command = command;
    m_drive = drive;
}

std::optional<WaitNotice::Clock::time_point> WaitNotice::Update() {
    if (!m_terminal || !m_began) {
        return std::nullopt;
    }
    const std::chrono::seconds::rep waited = std::max<std::chrono::seconds::rep>(
        0, std::chrono::floor<std::chrono::seconds>(m_now() - *m_began).count());
    if (waited >= kFirstAfter.count() && waited != m_shownSeconds) {
        // A carriage return goes back over the line, which only grows as the seconds do:
        // every terminal knows it, where a plain one would print control sequences.
        const std::string line = m_program + ": " + m_command + " on drive " + m_drive +
                                 " has waited " + std::to_string(waited) + " s";
        m_write((m_shownSeconds == 0 ? "" : "\r") + line);
        m_shownSeconds = waited;
        m_shownLength = line.size();
    }
    return *m_began + std::chrono::seconds(waited + 1);
}

void WaitNotice::End() {
    if (m_shownSeconds != 0) {
        // Appended piece by piece: GCC 12 at -O3 takes a prefixed text for an overlapping copy.
        std::string wipe(1, '\r');
        wipe.append(m_shownLength, ' ');
        wipe += '\r';
        m_write(wipe);
    }
    m_began.reset();
    m_shownSeconds = 0;
    m_shownLength = 0;
}

}  // namespace aspi
