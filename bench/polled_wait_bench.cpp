// SPDX-License-Identifier: GPL-3.0-or-later
// The waits as the window does them: Form1's own event processing while a polled command is
// pending, beside a busy pump that processes events without ever sleeping and a pump that only
// sleeps on the same timer, waking as often, without events (the floor of the wake-ups); and
// Form1's event wait, which keeps the window repainting, beside the plain blocking wait on the
// event, which freezes it.
//   - CPU time as a share of wall time while one command stays pending for 2 s (targets: polled
//     <= 2 %, event <= 5 %);
//   - the time from the layer's completion to the UI thread noticing it (targets: polled p99
//     <= 1 ms, event p99 <= 5 ms), over commands that complete after 1 to 10 ms.
#include <poll.h>

#include <QApplication>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <thread>
#include <variant>

#include "app/form1.h"
#include "aspi/abandoned_commands.h"
#include "aspi/execute_command.h"
#include "bench/bench_stats.h"
#include "platform/event.h"
#include "platform/low_memory.h"
#include "platform/wake_timer.h"
#include "wire/block_fields.h"
#include "wire/srb.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLongRuns = 7;
constexpr auto kLongPending = 2s;
constexpr int kShortRuns = 300;

// Completes each command on its own thread after the delay it was told, and notes when; an
// event-notified command has its event signalled just before its status, as the layer does.
class DelayedLayer final : public aspi::Layer {
  public:
    std::chrono::microseconds delay{0};

    DelayedLayer() = default;
    DelayedLayer(const DelayedLayer&) = delete;
    DelayedLayer& operator=(const DelayedLayer&) = delete;
    ~DelayedLayer() override {
        if (m_worker.joinable()) {
            m_worker.join();
        }
    }
    int CheckASP32InitializedEx() override { return 1; }
    std::uint32_t GetASPI32SupportInfoEx() override { return 0x0101; }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
        if (m_worker.joinable()) {
            m_worker.join();
        }
        auto& block = *static_cast<aspi::SRB_ExecSCSICmd*>(requestBlock);
        aspi::StoreStatus(block, aspi::SS_PENDING);
        m_worker = std::thread([this, &block, due = std::chrono::steady_clock::now() + delay] {
            std::this_thread::sleep_until(due);
            m_completedAt.store(bench::WallSeconds());
            if ((block.SRB_Flags & aspi::SRB_EVENT_NOTIFY) != 0) {
                platform::SetEvent(static_cast<platform::EventHandle>(
                    aspi::FromEventField(block.SRB_PostProc.Get())));
            }
            aspi::StoreStatus(block, aspi::SS_COMP);
        });
        return 0;
    }
    [[nodiscard]] double CompletedAt() const { return m_completedAt.load(); }

  private:
    std::thread m_worker;
    std::atomic<double> m_completedAt{0};
};

// Polls without sleeping; waits on an event as the plain blocking wait does.
class BusyPump final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds /*atMost*/) override {
        QCoreApplication::processEvents();
    }
};

// Sleeps each step on the same kind of timer as Form1's, and processes no events: what the
// kernel's timer and the task switch of every wake-up cost by themselves.
class TimerOnlyPump final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds atMost) override {
        m_timer.Every(atMost);
        pollfd readable{m_timer.Descriptor(), POLLIN, 0};
        static_cast<void>(poll(&readable, 1, -1));
        m_timer.Acknowledge();
    }

  private:
    platform::WakeTimer m_timer;
};

struct Measured {
    std::vector<double> cpuSharePercent;
    std::vector<double> noticeMs;
};

Measured Measure(aspi::PollPump& pump, DelayedLayer& layer, aspi::SRB_ExecSCSICmd& block,
                 std::span<std::byte> reply, aspi::CompletionMode mode) {
    aspi::NullTrace trace;
    aspi::AbandonedCommands abandoned;
    aspi::CommandContext context{layer, pump, trace, abandoned, {10s, 60s}};
    constexpr std::array<std::uint8_t, 6> kInquiry = {0x12, 0, 0, 0, 0x24, 0};
    const aspi::CommandSlot slot{block, nullptr};
    auto run = [&] {
        static_cast<void>(aspi::ExecuteCommand(context, {0, 3}, kInquiry, slot, reply, mode,
                                               aspi::kInquiryLabel));
        return bench::WallSeconds();
    };

    Measured measured;
    layer.delay = kLongPending;
    for (int i = 0; i < kLongRuns; ++i) {
        const double wall = bench::WallSeconds();
        const double cpu = bench::ProcessCpuSeconds();
        const double noticed = run();
        measured.cpuSharePercent.push_back(100 * (bench::ProcessCpuSeconds() - cpu) /
                                           (noticed - wall));
        measured.noticeMs.push_back(1000 * (noticed - layer.CompletedAt()));
    }
    // Delays spread over 1 to 10 ms so completions fall anywhere in the pump's sleep.
    for (int i = 0; i < kShortRuns; ++i) {
        layer.delay = std::chrono::microseconds(1000 + (i * 7919) % 9000);
        const double noticed = run();
        measured.noticeMs.push_back(1000 * (noticed - layer.CompletedAt()));
    }
    return measured;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    struct Memory {
        aspi::SRB_ExecSCSICmd block;
        std::array<std::byte, 36> reply;
    };
    auto allocated = platform::LowMemory::Allocate(sizeof(Memory));
    if (const auto* problem = std::get_if<std::string>(&allocated)) {
        std::cerr << "polled_wait_bench: " << *problem << '\n';
        return 1;
    }
    const auto lowMemory = std::get<std::shared_ptr<platform::LowMemory>>(allocated);
    auto* memory = new (lowMemory->Bytes().data()) Memory{};

    DelayedLayer layer;
    aspi::NullTrace trace;
    aspi::AbandonedCommands abandoned;
    app::Form1 form(layer, trace, abandoned);
    form.show();
    QApplication::processEvents();
    BusyPump busy;
    TimerOnlyPump timerOnly;

    using aspi::CompletionMode;
    const Measured window =
        Measure(form, layer, memory->block, memory->reply, CompletionMode::Polled);
    const Measured spinning =
        Measure(busy, layer, memory->block, memory->reply, CompletionMode::Polled);
    const Measured bareWakes =
        Measure(timerOnly, layer, memory->block, memory->reply, CompletionMode::Polled);
    const Measured windowEvent =
        Measure(form, layer, memory->block, memory->reply, CompletionMode::EventNotified);
    const Measured blockingEvent =
        Measure(busy, layer, memory->block, memory->reply, CompletionMode::EventNotified);

    bench::PrintTable(
        "Waits: CPU time during one command pending for 2 s", "% of wall time",
        {{"polled, Form1's event processing", bench::Summarize(window.cpuSharePercent),
          bench::MedianAtMost(2)},
         {"polled, busy pump, no sleep", bench::Summarize(spinning.cpuSharePercent), ""},
         {"polled, bare timer wakes, no events", bench::Summarize(bareWakes.cpuSharePercent), ""},
         {"event, Form1's wait (window repaints)", bench::Summarize(windowEvent.cpuSharePercent),
          bench::MedianAtMost(5)},
         {"event, plain blocking wait (window frozen)",
          bench::Summarize(blockingEvent.cpuSharePercent), ""}});
    bench::PrintTable(
        "Waits: completion to the UI thread noticing it", "ms",
        {{"polled, Form1's event processing", bench::Summarize(window.noticeMs),
          bench::P99AtMost(1)},
         {"polled, busy pump, no sleep", bench::Summarize(spinning.noticeMs), ""},
         {"polled, bare timer wakes, no events", bench::Summarize(bareWakes.noticeMs), ""},
         {"event, Form1's wait (window repaints)", bench::Summarize(windowEvent.noticeMs),
          bench::P99AtMost(5)},
         {"event, plain blocking wait (window frozen)", bench::Summarize(blockingEvent.noticeMs),
          ""}});
    return 0;
}
