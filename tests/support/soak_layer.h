// SPDX-License-Identifier: GPL-3.0-or-later
// A layer for the soak tests: one adapter with a CD-ROM drive at target 3, whose commands
// complete on one worker thread a fixed latency after they were submitted. The test picks each
// reply from the command's CDB and a tag taken at submission. While a command is pending the
// layer watches that nobody touches its block or reply area, as the caller must not.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "aspi/layer.h"
#include "wire/srb.h"

namespace testing_support {

class SoakLayer final : public aspi::Layer {
  public:
    using ReplyFor = std::function<std::vector<std::uint8_t>(
        const std::array<std::uint8_t, aspi::kCdbCapacity>& cdb, int tag)>;

    enum class Release {
        AfterLatency,
        // Also only once a later command has been submitted: the caller's wait for a command
        // has then surely ended, however slow the machine.
        AfterTheNextSubmission,
    };

    // `tagNow` runs on the submitting thread; `replyFor` on the worker.
    SoakLayer(std::chrono::microseconds latency, ReplyFor replyFor, std::function<int()> tagNow,
              Release release = Release::AfterLatency);
    SoakLayer(const SoakLayer&) = delete;
    SoakLayer& operator=(const SoakLayer&) = delete;
    // Completes what is still pending first: the caller's memory is alive until then.
    ~SoakLayer() override;

    int CheckASP32InitializedEx() override { return 1; }
    std::uint32_t GetASPI32SupportInfoEx() override { return 0x0101; }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override;

    // Blocks until every command submitted so far has completed.
    void Drain();
    // Pending commands whose block or reply area someone changed before they completed.
    [[nodiscard]] int Disturbed() const;
    [[nodiscard]] std::size_t Completed() const;

  private:
    using SteadyClock = std::chrono::steady_clock;
    struct Command {
        aspi::SRB_ExecSCSICmd* block;
        aspi::SRB_ExecSCSICmd submitted;
        int tag;
        SteadyClock::time_point due;
        std::size_t number;
    };

    [[nodiscard]] bool Releasable(const Command& command) const;

    void Work();
    void Complete(const Command& command);

    const std::chrono::microseconds m_latency;
    const ReplyFor m_replyFor;
    const std::function<int()> m_tagNow;
    const Release m_release;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Command> m_pending;
    bool m_stopping = false;
    bool m_draining = false;
    int m_disturbed = 0;
    std::size_t m_submitted = 0;
    std::size_t m_completed = 0;
    std::thread m_worker;
};

// The replies of a one-track disc in a drive whose texts carry `tag`: the lead-out starts at
// minute tag + 1, the vendor is "DEPTH" and the tag in two digits, the album "Album" and the tag.
[[nodiscard]] std::vector<std::uint8_t> TaggedReply(
    const std::array<std::uint8_t, aspi::kCdbCapacity>& cdb, int tag);

// What the layer writes into a reply area while the command is pending; any other byte there
// at completion means the caller touched it.
inline constexpr std::uint8_t kPendingFill = 0xA5;

}  // namespace testing_support
