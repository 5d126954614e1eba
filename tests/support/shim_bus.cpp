// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/shim_bus.h"

#include <cstring>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "shim/emulated/emulated_bus.h"
#include "shim/srb_dispatch.h"
#include "wire/block_fields.h"

namespace testing_support {

// Loads emulated buses from JSON written to a scratch directory and sends them request blocks
// through shim::Dispatch. ExecCommand owns a block and its reply memory, so it must outlive the
// command it sent. ManualBus adds a clock that the test moves, and its Run takes one command from
// pending to done. Load and allocation failures are reported as test failures, not thrown.
std::unique_ptr<shim::Backend> LoadBus(const TempDirectory& dir, const std::string& busJson) {
    std::ostringstream errors;
    auto bus = shim::LoadEmulatedBus(dir.Write("bus.json", busJson).string(), errors);
    EXPECT_NE(bus, nullptr) << errors.str();
    return bus;
}

ManualBus::ManualBus(const std::string& busJson) {
    bus = shim::LoadEmulatedBus(dir.Write("bus.json", busJson).string(), notices, clock);
    EXPECT_NE(bus, nullptr) << notices.str();
}

void ManualBus::Run(ExecCommand& command) {
    // A failed ASSERT leaves only Run; the calling test goes on.
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(command.Send(*bus), aspi::SS_PENDING);
    // This moves only the bus's clock. WaitDone below still polls in real time.
    clock.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(command.WaitDone());
}

// The outcome is in the returned copy's SRB_Status, as Dispatch's own result is dropped.
aspi::SRB_HAInquiry InquireAdapter(shim::Backend& bus, std::uint8_t adapter) {
    aspi::SRB_HAInquiry block{};
    block.SRB_Cmd = aspi::SC_HA_INQUIRY;
    block.SRB_HaId = adapter;
    shim::Dispatch(bus, &block);
    return block;
}

aspi::SRB_GDEVBlock GetDeviceType(shim::Backend& bus, std::uint8_t adapter, std::uint8_t target,
                                  std::uint8_t lun) {
    aspi::SRB_GDEVBlock block{};
    block.SRB_Cmd = aspi::SC_GET_DEV_TYPE;
    block.SRB_HaId = adapter;
    block.SRB_Target = target;
    block.SRB_Lun = lun;
    shim::Dispatch(bus, &block);
    return block;
}

ExecCommand::ExecCommand(std::span<const std::uint8_t> cdb, std::uint32_t bufLen,
                         std::uint8_t flags, std::uint8_t target, std::uint8_t adapter)
    : m_bufLen(bufLen) {
    // One allocation holds both parts: a bufLen of 36 asks for 100 bytes, with the canary starting
    // at offset 36.
    auto memory = platform::LowMemory::Allocate(bufLen + kCanaryBytes);
    if (auto* reason = std::get_if<std::string>(&memory)) {
        ADD_FAILURE() << *reason;
        // From here m_memory stays null, which Reply and CanaryIntact check for.
        return;
    }
    m_memory = std::get<std::shared_ptr<platform::LowMemory>>(memory);
    for (std::byte& b : m_memory->Bytes().subspan(bufLen)) {
        b = std::byte{kCanary};
    }
    m_block.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
    m_block.SRB_HaId = adapter;
    m_block.SRB_Flags = flags;
    m_block.SRB_Target = target;
    // Only the reply part is announced, so a write into the canary is a write past SRB_BufLen.
    m_block.SRB_BufLen.Set(bufLen);
    m_block.SRB_BufPointer.Set(aspi::ToBufferField(m_memory->Bytes().data()).value_or(0));
    m_block.SRB_SenseLen = aspi::SENSE_LEN;
    m_block.SRB_CDBLen = static_cast<std::uint8_t>(cdb.size());
    // The CDB has to fit CDBByte, for its own size is the only bound on this copy.
    std::copy(cdb.begin(), cdb.end(), m_block.CDBByte.begin());
}

std::uint32_t ExecCommand::Send(shim::Backend& bus) {
    return shim::Dispatch(bus, &m_block);
}

bool ExecCommand::WaitDone(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The status is looked at before the deadline, so a command already done gives true even with
    // a limit of zero.
    while (Status() == aspi::SS_PENDING) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::vector<std::uint8_t> ExecCommand::Reply() const {
    // Starts as zeros, which is also what the caller gets when the allocation failed.
    std::vector<std::uint8_t> reply(m_bufLen);
    if (m_memory) {
        std::memcpy(reply.data(), m_memory->Bytes().data(), m_bufLen);
    }
    return reply;
}

bool ExecCommand::CanaryIntact() const {
    if (!m_memory) {
        // Without memory nothing was guarded, so this counts as a failure.
        return false;
    }
    for (const std::byte b : m_memory->Bytes().subspan(m_bufLen)) {
        if (b != std::byte{kCanary}) {
            return false;
        }
    }
    return true;
}

}  // namespace testing_support

// libcue loses its half-built sheet when it meets a syntax error; the tests of bad sheets would
// otherwise fail the leak check for a fault that is not ours. Only sanitizer builds call this.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer drops leaks whose stack has a frame matching this pattern.
    return "leak:libcue.so\n";
}
