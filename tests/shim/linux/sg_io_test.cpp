// SPDX-License-Identifier: GPL-3.0-or-later
// The SG_IO request as the kernel gets it, through a stand-in for the ioctl.
#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/sg_io.h"
#include "wire/srb.h"

namespace {

using shim::SgIoReply;
using shim::SgIoRequest;

constexpr int kFd = 42;
constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::uint8_t kDeviceByte = 0x5A;

// What the stand-in saw and answers. A plain function takes it, as the ioctl's pointer type
// wants: the tests run one at a time.
struct Kernel {
    int calls = 0;
    int interruptions = 0;  // calls answered EINTR before the one that runs
    int error = 0;          // errno of the call that runs, 0 for success
    int fd = -1;
    sg_io_hdr_t seen{};
    std::vector<std::uint8_t> cdb;
    // The answer, filled into the header.
    unsigned char status = 0;
    unsigned short hostStatus = 0;
    unsigned short driverStatus = 0;
    int resid = 0;
    unsigned char senseWritten = 0;
};
Kernel kernel;

int StandIn(int fd, sg_io_hdr* header) {
    ++kernel.calls;
    kernel.fd = fd;
    kernel.seen = *header;
    kernel.cdb.assign(header->cmdp, header->cmdp + header->cmd_len);
    if (kernel.calls <= kernel.interruptions) {
        errno = EINTR;
        return -1;
    }
    if (kernel.error != 0) {
        errno = kernel.error;
        return -1;
    }
    // The whole data area comes back, as a bounce buffer is copied back after a short
    // transfer; resid says how much of it the device sent.
    std::fill_n(static_cast<std::uint8_t*>(header->dxferp), header->dxfer_len, kDeviceByte);
    header->status = kernel.status;
    header->host_status = kernel.hostStatus;
    header->driver_status = kernel.driverStatus;
    header->resid = kernel.resid;
    header->sb_len_wr = kernel.senseWritten;
    return 0;
}

class SgIoTest : public ::testing::Test {
  protected:
    SgIoTest() { kernel = Kernel{}; }
};

TEST_F(SgIoTest, TheHeaderCarriesTheRequest) {
    const std::array<std::uint8_t, 10> readToc = {0x43, 0x02, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0};
    std::array<std::uint8_t, 4612> data{};
    std::array<std::uint8_t, aspi::SENSE_LEN> sense{};
    SgIoRequest request{readToc, data, sense, 30'000};
    SgIoReply reply;
    ASSERT_EQ(shim::IssueSgIoThrough(kFd, request, reply, StandIn), 0);

    const sg_io_hdr_t& h = kernel.seen;
    EXPECT_EQ(kernel.fd, kFd);
    EXPECT_EQ(h.interface_id, 'S');
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(h.cmd_len, 10);
    EXPECT_EQ(kernel.cdb, std::vector<std::uint8_t>(readToc.begin(), readToc.end()));
    EXPECT_EQ(h.dxfer_len, 4612u);
    EXPECT_EQ(h.dxferp, data.data());
    EXPECT_EQ(h.mx_sb_len, aspi::SENSE_LEN);
    EXPECT_EQ(h.sbp, sense.data());
    EXPECT_EQ(h.timeout, 30'000u);
    EXPECT_EQ(h.iovec_count, 0);
    EXPECT_EQ(h.flags, 0u) << "no direct or memory-mapped I/O";

    const std::array<std::uint8_t, 6> testUnitReady{};
    SgIoRequest noData{testUnitReady, {}, sense, 30'000};
    ASSERT_EQ(shim::IssueSgIoThrough(kFd, noData, reply, StandIn), 0);
    EXPECT_EQ(kernel.seen.dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(kernel.seen.dxfer_len, 0u);
    EXPECT_EQ(kernel.seen.cmd_len, 6);
}

TEST_F(SgIoTest, TheReplyCarriesTheKernelsAnswer) {
    kernel.status = 0x02;
    kernel.hostStatus = 0x0007;
    kernel.driverStatus = 0x0008;
    kernel.resid = 790;
    kernel.senseWritten = 14;
    const std::array<std::uint8_t, 10> readToc = {0x43};
    std::array<std::uint8_t, 804> data{};
    std::array<std::uint8_t, aspi::SENSE_LEN> sense{};
    SgIoReply reply;
    ASSERT_EQ(shim::IssueSgIoThrough(kFd, {readToc, data, sense, 1}, reply, StandIn), 0);
    EXPECT_EQ(reply.status, 0x02);
    EXPECT_EQ(reply.hostStatus, 0x0007);
    EXPECT_EQ(reply.driverStatus, 0x0008);
    EXPECT_EQ(reply.residBytes, 790);
    EXPECT_EQ(reply.senseWrittenBytes, 14);
}

TEST_F(SgIoTest, AnInterruptedCallIsMadeAgainAndAFailureIsItsErrno) {
    const std::array<std::uint8_t, 6> inquiry = {0x12, 0, 0, 0, 0x24, 0};
    std::array<std::uint8_t, 36> data{};
    std::array<std::uint8_t, aspi::SENSE_LEN> sense{};
    SgIoReply reply;
    kernel.interruptions = 2;
    EXPECT_EQ(shim::IssueSgIoThrough(kFd, {inquiry, data, sense, 1}, reply, StandIn), 0);
    EXPECT_EQ(kernel.calls, 3);

    kernel = Kernel{};
    kernel.error = EIO;
    EXPECT_EQ(shim::IssueSgIoThrough(kFd, {inquiry, data, sense, 1}, reply, StandIn), EIO);
    EXPECT_EQ(kernel.calls, 1);
}

// The whole way from the command to the caller's area: after a short transfer only the bytes
// the device sent are copied, and the rest of the area keeps what it held.
TEST_F(SgIoTest, AShortTransferLeavesTheRestOfTheCallersArea) {
    kernel.resid = 800;
    const std::array<std::uint8_t, 10> readToc = {0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0};
    std::vector<std::uint8_t> area(804, kUntouched);
    shim::ScsiCommand command;
    command.flags = aspi::SRB_DIR_IN;
    command.cdb = readToc;
    command.reply = area;
    command.senseLength = aspi::SENSE_LEN;
    const shim::SgIoFunction io = [](int fd, const SgIoRequest& request, SgIoReply& reply) {
        return shim::IssueSgIoThrough(fd, request, reply, StandIn);
    };
    const shim::ScsiResult result = shim::RunSgCommand(kFd, command, io);
    EXPECT_EQ(result.status, aspi::SS_COMP);
    EXPECT_EQ(std::count(area.begin(), area.begin() + 4, kDeviceByte), 4);
    EXPECT_EQ(std::count(area.begin() + 4, area.end(), kUntouched), 800);
    EXPECT_EQ(result.transferredBytes, 4U);
}

}  // namespace
