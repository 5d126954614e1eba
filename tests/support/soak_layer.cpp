// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/soak_layer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/event.h"
#include "wire/block_fields.h"

namespace testing_support {
namespace {

// Plays a CD-ROM drive on a thread of its own, so that callers' waits for pending commands can be
// tested. A submission fills the reply area with a pattern, marks the block pending and queues it
// with a copy of itself. The worker takes commands from the front, holds each until it may go,
// checks that block and area are unchanged, and then writes the reply. One mutex guards the queue,
// flags and counters, and one condition variable wakes both the worker and Drain. TaggedReply
// builds replies from which a test can tell the submission they belong to.
constexpr std::uint8_t kDriveTarget = 3;

[[nodiscard]] std::uint8_t* ReplyArea(const aspi::SRB_ExecSCSICmd& block) {
    return static_cast<std::uint8_t*>(aspi::FromBufferField(block.SRB_BufPointer.Get()));
}

void AppendPack(std::vector<std::uint8_t>& reply, std::uint8_t type, std::uint8_t track,
                std::string_view text) {
    // After the 4-byte header each pack takes 18 bytes, so sizes 4, 22 and 40 give sequence 0, 1
    // and 2.
    const auto sequence = static_cast<std::uint8_t>((reply.size() - 4) / 18);
    reply.insert(reply.end(), {type, track, sequence, 0});
    std::array<std::uint8_t, 12> bytes{};
    // Text past 12 bytes is cut; shorter text is padded with zeros.
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
    reply.insert(reply.end(), bytes.begin(), bytes.end());
    // Completes the 18 bytes; the place of the pack's CRC stays zero.
    reply.insert(reply.end(), {0, 0});
}

}  // namespace

std::vector<std::uint8_t> TaggedReply(const std::array<std::uint8_t, aspi::kCdbCapacity>& cdb,
                                      int tag) {
    // Tags must stay within 0 to 99, because the texts below are laid out for exactly two digits.
    const std::string digits = std::string(tag < 10 ? "0" : "").append(std::to_string(tag));
    if (cdb[0] == 0x43 && cdb[2] == 0x00) {
        // Track 1 starts at 0:02:00 and the lead-out (AAh) at minute tag + 1, so tag 7 gives
        // 8:00:00. The length 12h is the 20 bytes less the 2 of the length field.
        return {0x00, 0x12, 1, 1, 0,    0x10, 1, 0, 0,
                0,    2,    0, 0, 0x10, 0xAA, 0, 0, static_cast<std::uint8_t>(tag + 1),
                0,    0};
    }
    if (cdb[0] == 0x43 && cdb[2] == 0x05) {
        std::vector<std::uint8_t> reply = {0x00, 0x4A, 0, 0};
        // The explicit length 4 keeps the leading NUL, where a plain literal would end at once.
        // With tag 7, "Album 07" and these 4 bytes fill the pack's 12 exactly.
        AppendPack(reply, 0x80, 0, "Album " + digits + std::string("\0One", 4));
        AppendPack(reply, 0x80, 1, std::string("\0Two", 4));
        AppendPack(reply, 0x81, 0, "Artist");
        return reply;
    }
    if (cdb[0] == 0x12) {
        std::vector<std::uint8_t> reply(36, 0);
        reply[0] = aspi::DTYPE_CDROM;
        reply[1] = 0x80;
        const std::string identity = "DEPTH " + digits + "SOAK DRIVE      1.00";
        // 8 bytes of vendor, 16 of product and 4 of revision fill offsets 8 to 35, the end of the
        // reply.
        std::copy(identity.begin(), identity.end(), reply.begin() + 8);
        return reply;
    }
    return {};
}

SoakLayer::SoakLayer(std::chrono::microseconds latency, ReplyFor replyFor,
                     std::function<int()> tagNow, Release release)
    : m_latency(latency),
      m_replyFor(std::move(replyFor)),
      m_tagNow(std::move(tagNow)),
      m_release(release),
      m_worker([this] { Work(); }) {}

SoakLayer::~SoakLayer() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

std::uint32_t SoakLayer::SendASPI32CommandEx(void* requestBlock) {
    auto& header = *static_cast<aspi::SRB_Header*>(requestBlock);
    switch (header.SRB_Cmd) {
        case aspi::SC_HA_INQUIRY: {
            auto& block = *static_cast<aspi::SRB_HAInquiry*>(requestBlock);
            block.HA_Count = 1;
            aspi::StoreStatus(block, block.SRB_HaId == 0 ? aspi::SS_COMP : aspi::SS_INVALID_HA);
            break;
        }
        case aspi::SC_GET_DEV_TYPE: {
            auto& block = *static_cast<aspi::SRB_GDEVBlock*>(requestBlock);
            const bool drive =
                block.SRB_HaId == 0 && block.SRB_Target == kDriveTarget && block.SRB_Lun == 0;
            block.SRB_DeviceType = drive ? aspi::DTYPE_CDROM : 0;
            aspi::StoreStatus(block, drive ? aspi::SS_COMP : aspi::SS_NO_DEVICE);
            break;
        }
        case aspi::SC_EXEC_SCSI_CMD: {
            auto& block = *static_cast<aspi::SRB_ExecSCSICmd*>(requestBlock);
            // Fill and pending status come before the block is copied into the queue, so the copy
            // matches an untouched block at completion.
            std::memset(ReplyArea(block), kPendingFill, block.SRB_BufLen.Get());
            aspi::StoreStatus(block, aspi::SS_PENDING);
            // Called without the mutex, so the test's function may itself ask the layer for its
            // counters.
            const int tag = m_tagNow();
            {
                const std::lock_guard lock(m_mutex);
                // The due time is taken under the lock with a fixed latency, so the front of the
                // queue is due first.
                m_pending.push_back(
                    Command{&block, block, tag, SteadyClock::now() + m_latency, m_submitted});
                ++m_submitted;
            }
            m_changed.notify_all();
            break;
        }
        default:
            aspi::StoreStatus(header, aspi::SS_INVALID_CMD);
            break;
    }
    return 0;
}

void SoakLayer::Drain() {
    std::unique_lock lock(m_mutex);
    // Never cleared: later commands wait for their latency but no longer for a next submission.
    m_draining = true;
    m_changed.notify_all();
    // Not just an empty queue: the worker takes a command off it before completing it.
    m_changed.wait(lock, [this] { return m_completed == m_submitted; });
}

int SoakLayer::Disturbed() const {
    const std::lock_guard lock(m_mutex);
    return m_disturbed;
}

std::size_t SoakLayer::Completed() const {
    const std::lock_guard lock(m_mutex);
    return m_completed;
}

void SoakLayer::Work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        // An empty queue gets past the wait only when stopping, so the worker leaves nothing
        // pending behind.
        if (m_pending.empty()) {
            return;
        }
        const Command command = m_pending.front();
        if (!Releasable(command)) {
            // No condition here: any wake-up goes back to the top, where everything is tested
            // afresh.
            m_changed.wait(lock);
            continue;
        }
        if (!m_stopping && SteadyClock::now() < command.due) {
            m_changed.wait_until(lock, command.due);
            continue;
        }
        m_pending.pop_front();
        // Complete locks the mutex itself and runs the test's reply function, so it must not be
        // held here.
        lock.unlock();
        Complete(command);
        lock.lock();
        ++m_completed;
        m_changed.notify_all();
    }
}

bool SoakLayer::Releasable(const Command& command) const {
    // Numbers start at 0: command 4 makes m_submitted 5, and only the next submission, making it
    // 6, releases it. The caller holds the mutex.
    return m_release == Release::AfterLatency || m_stopping || m_draining ||
           m_submitted > command.number + 1;
}

void SoakLayer::Complete(const Command& command) {
    aspi::SRB_ExecSCSICmd& block = *command.block;
    std::uint8_t* reply = ReplyArea(block);
    const std::uint32_t replyBytes = block.SRB_BufLen.Get();
    // Must run before the first write below, which would itself count as a disturbance.
    const bool untouched =
        std::memcmp(&block, &command.submitted, sizeof block) == 0 &&
        std::all_of(reply, reply + replyBytes, [](std::uint8_t b) { return b == kPendingFill; });
    if (!untouched) {
        const std::lock_guard lock(m_mutex);
        ++m_disturbed;
    }
    const std::vector<std::uint8_t> bytes = m_replyFor(block.CDBByte, command.tag);
    // Clears the fill pattern, so a short reply is followed by zeros; a long one is cut to
    // SRB_BufLen.
    std::memset(reply, 0, replyBytes);
    std::memcpy(reply, bytes.data(), std::min<std::size_t>(bytes.size(), replyBytes));
    block.SRB_HaStat = aspi::HASTAT_OK;
    block.SRB_TargStat = aspi::STATUS_GOOD;
    if ((block.SRB_Flags & aspi::SRB_EVENT_NOTIFY) != 0) {
        platform::SetEvent(aspi::FromEventField(block.SRB_PostProc.Get()));
    }
    aspi::StoreStatus(block, aspi::SS_COMP);
}

}  // namespace testing_support
