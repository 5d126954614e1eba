// SPDX-License-Identifier: GPL-3.0-or-later
// The wait notice of a program that blocks while its commands run (in the layer's call, or on
// an event): a thread of its own keeps the line up to date, so that it moves even while the
// caller's thread is inside the layer.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "aspi/cdrom_addresses.h"
#include "aspi/execute_command.h"
#include "aspi/layer.h"
#include "aspi/wait_notice.h"

namespace aspi {

class WaitNoticeWatch final : public CommandWatch {
  public:
    // No thread is started where `terminal` is false: nothing would ever be shown.
    WaitNoticeWatch(Layer& layer, std::string program, bool terminal, WaitNotice::Write write);
    WaitNoticeWatch(const WaitNoticeWatch&) = delete;
    WaitNoticeWatch& operator=(const WaitNoticeWatch&) = delete;
    ~WaitNoticeWatch() override;

    void Started(std::string_view command, DeviceLocation location) override;
    void Finished() override;

  private:
    void Keep();
    const std::string& DriveName(DeviceLocation location);

    Layer& m_layer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    WaitNotice m_notice;
    bool m_stopping = false;
    // The layer's drives with their names, asked for at the first command shown.
    std::optional<std::vector<CdRomNames>> m_listed;
    // "0:3:0 (2:0:0:2)" by location.
    std::map<std::tuple<int, int, int>, std::string> m_driveNames;
    std::thread m_thread;
};

}  // namespace aspi
