// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/wait_notice_watch.h"

#include <optional>
#include <utility>

#include "aspi/cdrom_addresses.h"

namespace aspi {

// Runs a wait line beside a caller that may be stuck inside the layer. Started names the drive and
// begins the notice, Finished ends it, and the thread in Keep redraws it in between. Both threads
// touch the notice, so it is used only under m_mutex. The thread starts in the constructor body,
// once every member it uses exists.
WaitNoticeWatch::WaitNoticeWatch(Layer& layer, std::string program, bool terminal,
                                 WaitNotice::Write write)
    : m_layer(layer),
      m_notice(std::move(program), terminal, std::move(write), &WaitNotice::Clock::now) {
    if (terminal) {
        m_thread = std::thread(&WaitNoticeWatch::Keep, this);
    }
}

WaitNoticeWatch::~WaitNoticeWatch() {
    if (m_thread.joinable()) {
        {
            // Set under the mutex, so that Keep cannot check the flag, miss the notification and
            // then wait without end.
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }
}

void WaitNoticeWatch::Started(std::string_view command, DeviceLocation location) {
    if (!m_thread.joinable()) {
        return;
    }
    // Looked up before locking: asking the layer may take long, and the drive names are used on
    // the caller's thread alone.
    const std::string& drive = DriveName(location);
    {
        const std::lock_guard lock(m_mutex);
        m_notice.Begin(command, drive);
    }
    m_changed.notify_one();
}

void WaitNoticeWatch::Finished() {
    // The thread is not woken: at its next due time it finds no command waiting.
    const std::lock_guard lock(m_mutex);
    m_notice.End();
}

void WaitNoticeWatch::Keep() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Both waits release the mutex while asleep, which lets Started and Finished in. An early
        // wake-up is harmless, as Update works out the due time afresh.
        if (const std::optional<WaitNotice::Clock::time_point> due = m_notice.Update()) {
            m_changed.wait_until(lock, *due);
        } else {
            m_changed.wait(lock);
        }
    }
}

const std::string& WaitNoticeWatch::DriveName(DeviceLocation location) {
    // Asked here, on the caller's thread between its commands, never from the notice's; the
    // layer lists its drives once, not once a drive.
    if (!m_listed) {
        m_listed = ListCdRoms(m_layer);
    }
    const std::tuple<int, int, int> key{location.adapter, location.target, location.lun};
    auto found = m_driveNames.find(key);
    if (found == m_driveNames.end()) {
        std::string name = std::to_string(location.adapter) + ":" +
                           std::to_string(location.target) + ":" + std::to_string(location.lun);
        const std::vector<CdRomNames> named = NamesOf(*m_listed, std::span(&location, 1));
        if (const std::optional<std::string>& kernel = named.front().kernelAddress) {
            name += " (" + *kernel + ")";
        }
        found = m_driveNames.emplace(key, std::move(name)).first;
    }
    return found->second;
}

}  // namespace aspi
