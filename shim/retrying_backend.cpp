// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/retrying_backend.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include "shim/command_worker.h"
#include "shim/retry_policy.h"
#include "wire/srb.h"

namespace shim {
namespace {

// One command across its attempts. The caller keeps the command's memory alive until done has
// run, so every attempt may use the same spans.
struct Attempts {
    ScsiCommand command;
    Completion done;
    Milliseconds firstSent;
    int sent = 0;
    int unitAttentions = 0;
};

class RetryingBackend final : public Backend {
  public:
    RetryingBackend(std::unique_ptr<Backend> inner, Clock& clock)
        : m_clock(clock), m_worker(clock), m_inner(std::move(inner)) {}

    RetryingBackend(const RetryingBackend&) = delete;
    RetryingBackend& operator=(const RetryingBackend&) = delete;

    ~RetryingBackend() override {
        {
            const std::lock_guard lock(m_sendMutex);
            m_closed = true;
        }
        // Lets the inner backend's last completion finish; a retry it schedules is dropped.
        m_inner.reset();
    }

    [[nodiscard]] bool Present() const override { return m_inner->Present(); }
    [[nodiscard]] std::uint32_t SupportInfo() override { return m_inner->SupportInfo(); }
    AdapterAnswer InquireAdapter(std::uint8_t adapter) override {
        return m_inner->InquireAdapter(adapter);
    }
    DeviceAnswer DeviceType(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) override {
        return m_inner->DeviceType(adapter, target, lun);
    }
    [[nodiscard]] std::optional<CdRomEntry> CdRom(std::size_t index, bool withNodeGroup) override {
        return m_inner->CdRom(index, withNodeGroup);
    }

    void StartCommand(const ScsiCommand& command, Completion done) override {
        Send(std::make_shared<Attempts>(Attempts{command, std::move(done), m_clock.Now()}));
    }

  private:
    void Send(const std::shared_ptr<Attempts>& attempts) {
        const std::lock_guard lock(m_sendMutex);
        if (m_closed) {
            return;
        }
        ++attempts->sent;
        m_inner->StartCommand(attempts->command, [this, attempts](const ScsiResult& result) {
            Answer(attempts, result);
        });
    }

    // Runs on the inner backend's thread, or on the caller's for a command run in the call.
    void Answer(const std::shared_ptr<Attempts>& attempts, const ScsiResult& result) {
        if (IsUnitAttention(result)) {
            ++attempts->unitAttentions;
        }
        const Milliseconds now = m_clock.Now();
        if (const auto delay =
                RetryDelay(result, attempts->unitAttentions, now - attempts->firstSent)) {
            // Sent from the retries' thread, which the other commands' retries wait for: the
            // bus's own thread runs it, wherever the first attempt ran.
            attempts->command.flags &= static_cast<std::uint8_t>(~aspi::SRB_RUN_IN_CALL);
            m_worker.Schedule(now + *delay, [this, attempts] { Send(attempts); });
            return;
        }
        ScsiResult last = result;
        last.attempts = static_cast<std::uint8_t>(std::min(attempts->sent, int{UINT8_MAX}));
        attempts->done(last);
    }

    Clock& m_clock;
    std::mutex m_sendMutex;
    bool m_closed = false;
    CommandWorker m_worker;
    // Reset first, in the destructor, while the worker can still take the retries it schedules.
    std::unique_ptr<Backend> m_inner;
};

}  // namespace

std::unique_ptr<Backend> WithRetries(std::unique_ptr<Backend> inner, Clock& clock) {
    if (inner == nullptr) {
        return nullptr;
    }
    return std::make_unique<RetryingBackend>(std::move(inner), clock);
}

}  // namespace shim
