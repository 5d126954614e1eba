// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/sg_result_mapping.h"
#include "wire/srb.h"

namespace {

using shim::RunSgCommand;
using shim::ScsiCommand;
using shim::ScsiResult;
using shim::SgIoReply;
using shim::SgIoRequest;

// Bytes 7 and 8 hold the allocation length, high byte first: 0324h is 804, the reply size most
// tests here use.
constexpr std::array<std::uint8_t, 10> kReadToc = {0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0};
// Fills the reply area before a command. It differs from kDeviceByte, so each byte shows whether
// it was copied from the device.
constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::uint8_t kDeviceByte = 0x5A;
// Fixed-format sense: not ready, medium not present.
constexpr std::array<std::uint8_t, 18> kNoMediumSense = {0x70, 0, 0x02, 0,    0, 0, 0, 0x0A, 0,
                                                         0,    0, 0,    0x3A, 0, 0, 0, 0,    0};

// Answers like the kernel: fills the whole data area with device bytes (as a bounce buffer
// would be copied back), writes the sense it was given and reports `reply`.
struct FakeKernel {
    // Handed back as it stands on success. Its counts need not agree with the bytes the fake
    // writes, which lets a test claim a short transfer or too long a sense.
    SgIoReply reply;
    std::vector<std::uint8_t> sense;
    // If not zero, the errno the call answers with, leaving data, sense and reply alone.
    int error = 0;
    int calls = 0;
    std::vector<std::uint8_t> cdb;
    std::size_t dataBytes = 0;
    std::size_t senseBytes = 0;
    std::uint32_t timeoutMs = 0;

    // The function returned refers to this object, so the object has to live as long as the
    // function is used.
    shim::SgIoFunction Io() {
        return [this](int, const SgIoRequest& request, SgIoReply& out) {
            ++calls;
            cdb.assign(request.cdb.begin(), request.cdb.end());
            dataBytes = request.data.size();
            senseBytes = request.sense.size();
            timeoutMs = request.timeoutMs;
            // The request is recorded first, so the fields above describe a failed call as well.
            if (error != 0) {
                return error;
            }
            // Fills everything even when residBytes says less arrived, so a test notices if
            // RunSgCommand copies more than the device sent.
            std::fill(request.data.begin(), request.data.end(), kDeviceByte);
            std::copy_n(sense.begin(), std::min(sense.size(), request.sense.size()),
                        request.sense.begin());
            out = reply;
            return 0;
        };
    }
};

// The result together with the caller's reply area, so that what was reported can be compared with
// what was written.
struct Outcome {
    ScsiResult result;
    std::vector<std::uint8_t> replyArea;
};

// Runs READ TOC through the fake with a marked reply area of the given size. The command points
// into run.replyArea, so the area gets its size before that and is not resized afterwards.
Outcome RunWith(FakeKernel& kernel, std::size_t replyBytes, std::uint8_t flags = aspi::SRB_DIR_IN) {
    Outcome run;
    run.replyArea.assign(replyBytes, kUntouched);
    ScsiCommand command;
    command.flags = flags;
    command.cdb = kReadToc;
    command.reply = run.replyArea;
    command.senseLength = aspi::SENSE_LEN;
    // The descriptor is a mere placeholder, as the fake ignores it.
    run.result = RunSgCommand(3, command, kernel.Io());
    return run;
}

std::size_t DeviceBytes(const std::vector<std::uint8_t>& area) {
    return static_cast<std::size_t>(std::count(area.begin(), area.end(), kDeviceByte));
}

TEST(SgResultMapping, MapsWhatTheKernelAnswers) {
    struct Case {
        const char* name;
        SgIoReply reply;
        bool withSense;
        std::uint8_t status;
        std::uint8_t haStat;
        std::uint8_t targStat;
        // The size less the residual, kept between 0 and 804. A residual of 790 leaves 14, one of
        // 5000 leaves 0 and one of -4 leaves all 804.
        std::size_t copiedBytes;  // of 804
    };
    // A host error is looked at first, then a driver error, then the target's own status. For the
    // driver status the low four bits count: 28h is 8, sense present, with a suggestion above it,
    // and is no failure. After a host or driver error nothing is copied, even with a residual of
    // 0, while a busy target's data still is.
    const Case cases[] = {
        {"good", {}, false, aspi::SS_COMP, aspi::HASTAT_OK, aspi::STATUS_GOOD, 804},
        {"short transfer keeps the rest of the reply area",
         {.residBytes = 790},
         false,
         aspi::SS_COMP,
         aspi::HASTAT_OK,
         aspi::STATUS_GOOD,
         14},
        {"residual beyond the area copies nothing",
         {.residBytes = 5000},
         false,
         aspi::SS_COMP,
         aspi::HASTAT_OK,
         aspi::STATUS_GOOD,
         0},
        {"negative residual copies all",
         {.residBytes = -4},
         false,
         aspi::SS_COMP,
         aspi::HASTAT_OK,
         aspi::STATUS_GOOD,
         804},
        {"check condition with sense",
         {.status = 0x02, .driverStatus = 0x08, .residBytes = 804, .senseWrittenBytes = 14},
         true,
         aspi::SS_ERR,
         aspi::HASTAT_OK,
         aspi::STATUS_CHKCOND,
         0},
        {"busy target", {.status = 0x08}, false, aspi::SS_ERR, aspi::HASTAT_OK, 0x08, 804},
        {"sense flag with a retry suggestion is no failure",
         {.driverStatus = 0x28},
         false,
         aspi::SS_COMP,
         aspi::HASTAT_OK,
         aspi::STATUS_GOOD,
         804},
        {"host could not reach the target",
         {.hostStatus = 0x01},
         false,
         aspi::SS_ERR,
         aspi::HASTAT_SEL_TO,
         aspi::STATUS_GOOD,
         0},
        {"host timeout",
         {.hostStatus = 0x03},
         false,
         aspi::SS_ERR,
         aspi::HASTAT_COMMAND_TIMEOUT,
         aspi::STATUS_GOOD,
         0},
        {"host abort",
         {.hostStatus = 0x05},
         false,
         aspi::SS_ERR,
         aspi::HASTAT_COMMAND_TIMEOUT,
         0,
         0},
        {"bus reset", {.hostStatus = 0x08}, false, aspi::SS_ERR, aspi::HASTAT_BUS_RESET, 0, 0},
        {"parity", {.hostStatus = 0x06}, false, aspi::SS_ERR, aspi::HASTAT_PARITY_ERROR, 0, 0},
        {"other host error",
         {.hostStatus = 0x07},
         false,
         aspi::SS_ERR,
         aspi::HASTAT_PHASE_ERR,
         aspi::STATUS_GOOD,
         0},
        {"host error wins over the driver's timeout",
         {.hostStatus = 0x01, .driverStatus = 0x06},
         false,
         aspi::SS_ERR,
         aspi::HASTAT_SEL_TO,
         0,
         0},
        {"driver timeout",
         {.driverStatus = 0x06},
         false,
         aspi::SS_ERR,
         aspi::HASTAT_COMMAND_TIMEOUT,
         aspi::STATUS_GOOD,
         0},
        {"other driver error",
         {.driverStatus = 0x04},
         false,
         aspi::SS_ERR,
         aspi::HASTAT_PHASE_ERR,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKernel kernel;
        kernel.reply = c.reply;
        if (c.withSense) {
            kernel.sense.assign(kNoMediumSense.begin(), kNoMediumSense.end());
        }
        const Outcome run = RunWith(kernel, 804);
        EXPECT_EQ(run.result.status, c.status);
        EXPECT_EQ(run.result.haStat, c.haStat);
        EXPECT_EQ(run.result.targStat, c.targStat);
        EXPECT_EQ(DeviceBytes(run.replyArea), c.copiedBytes);
        EXPECT_EQ(run.result.transferredBytes, c.copiedBytes) << "the count the block carries";
        // The copied bytes must be the first ones, and everything behind them must still hold the
        // marker; the count above would not show where they went.
        EXPECT_TRUE(std::all_of(run.replyArea.begin() + static_cast<long>(c.copiedBytes),
                                run.replyArea.end(),
                                [](std::uint8_t b) { return b == kUntouched; }));
        // Without sense this is 0, so the first comparison covers nothing and the next one
        // requires the whole sense area to be zero.
        const std::size_t senseBytes = c.withSense ? aspi::SENSE_LEN : 0;
        EXPECT_TRUE(std::equal(run.result.sense.begin(), run.result.sense.begin() + senseBytes,
                               kNoMediumSense.begin()));
        EXPECT_TRUE(std::all_of(run.result.sense.begin() + senseBytes, run.result.sense.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(SgResultMapping, HandsTheKernelTheCommandTheSenseLengthAndATimeLimit) {
    FakeKernel kernel;
    static_cast<void>(RunWith(kernel, 804));
    EXPECT_EQ(kernel.cdb, std::vector<std::uint8_t>(kReadToc.begin(), kReadToc.end()));
    EXPECT_EQ(kernel.dataBytes, 804u);
    EXPECT_EQ(kernel.senseBytes, aspi::SENSE_LEN);
    // The number is a lower bound, so the limit can be raised without changing this test.
    EXPECT_GT(kernel.timeoutMs, 10'000u) << "longer than the program's own wait for READ TOC";
}

TEST(SgResultMapping, SenseLengthWrittenBeyondTheAreaIsBounded) {
    FakeKernel kernel;
    // Claims 255 bytes of sense although the area handed over has only SENSE_LEN, so the count
    // cannot be used as a copy length unchecked.
    kernel.reply = {.status = 0x02, .senseWrittenBytes = 255};
    kernel.sense.assign(kNoMediumSense.begin(), kNoMediumSense.end());
    const Outcome run = RunWith(kernel, 16);
    EXPECT_TRUE(std::equal(run.result.sense.begin(), run.result.sense.begin() + aspi::SENSE_LEN,
                           kNoMediumSense.begin()));
    EXPECT_EQ(run.result.sense[aspi::SENSE_LEN], 0) << "only SRB_SenseLen bytes are taken";
}

// Each reason SG_IO fails for has its own host status, none of them a fault of the bus.
TEST(SgResultMapping, FailedIoctlTouchesNothingAndNamesItsReasonNotASelectionTimeout) {
    struct Case {
        const char* name;
        int error;
        std::uint8_t haStat;
    };
    const Case cases[] = {
        {"EPERM: a command the kernel does not allow", EPERM, shim::kHaStatKernelRefused},
        {"EACCES", EACCES, shim::kHaStatKernelRefused},
        {"EINVAL: a request the kernel takes for invalid", EINVAL, aspi::HASTAT_KERNEL_INVALID},
        {"ENOMEM", ENOMEM, aspi::HASTAT_KERNEL_NO_MEMORY},
        {"ENODEV: the device went away", ENODEV, aspi::HASTAT_KERNEL_NO_DEVICE},
        {"ENXIO", ENXIO, aspi::HASTAT_KERNEL_NO_DEVICE},
        {"ENOTTY: no SCSI device behind the node", ENOTTY, aspi::HASTAT_KERNEL_NOT_SCSI},
        {"EBUSY", EBUSY, aspi::HASTAT_KERNEL_BUSY},
        {"EAGAIN", EAGAIN, aspi::HASTAT_KERNEL_BUSY},
        {"EIO", EIO, aspi::HASTAT_KERNEL_IO_ERROR},
        {"EFAULT: any other reason", EFAULT, aspi::HASTAT_KERNEL_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKernel kernel;
        kernel.error = c.error;
        const Outcome run = RunWith(kernel, 804);
        EXPECT_EQ(run.result.status, aspi::SS_ERR);
        EXPECT_EQ(run.result.haStat, c.haStat);
        // Checked apart from the expected value, so the test also fails if one of those constants
        // is ever given the value of a selection timeout.
        EXPECT_NE(run.result.haStat, aspi::HASTAT_SEL_TO);
        EXPECT_EQ(DeviceBytes(run.replyArea), 0u);
    }
}

// With neither direction flag and an empty reply area the command still goes to the kernel, once,
// and succeeds.
TEST(SgResultMapping, NoDataCommandHasNoDataArea) {
    FakeKernel kernel;
    const Outcome run = RunWith(kernel, 0, 0);
    EXPECT_EQ(run.result.status, aspi::SS_COMP);
    EXPECT_EQ(kernel.calls, 1);
    EXPECT_EQ(kernel.dataBytes, 0u);
}

// These are refused before the SG_IO function is called, which the call count of 0 shows.
// SRB_DIR_OUT is enough for a refusal even when SRB_DIR_IN is set with it, and one byte over
// kMaxTransferBytes is already too much.
TEST(SgResultMapping, RefusesDataOutAndOversizedRepliesWithoutAsking) {
    struct Case {
        const char* name;
        std::size_t replyBytes;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {"data out", 804, aspi::SRB_DIR_OUT},
        {"both directions", 804, aspi::SRB_DIR_OUT | aspi::SRB_DIR_IN},
        {"beyond the transfer limit", shim::kMaxTransferBytes + 1, aspi::SRB_DIR_IN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKernel kernel;
        const Outcome run = RunWith(kernel, c.replyBytes, c.flags);
        EXPECT_EQ(run.result.status, aspi::SS_INVALID_SRB);
        EXPECT_EQ(kernel.calls, 0);
        EXPECT_EQ(DeviceBytes(run.replyArea), 0u);
    }
}

}  // namespace

namespace {

// Follows sense from the kernel's answer through RunSgCommand to the result, where
// FixedFormatSense is tested alone elsewhere. The key 02h moves to byte 2 and the codes 04h 01h to
// bytes 12 and 13.
TEST(SgResultMapping, DescriptorSenseFromTheKernelReachesTheBlockInFixedFormat) {
    FakeKernel kernel;
    kernel.reply.status = aspi::STATUS_CHKCOND;
    kernel.reply.driverStatus = 0x08;  // DRIVER_SENSE
    kernel.sense = {0x72, 0x02, 0x04, 0x01, 0, 0, 0, 0};
    // Eight bytes are the whole descriptor header. The fixed form puts its codes beyond byte 8, so
    // the length written by the kernel cannot be the length of the converted sense.
    kernel.reply.senseWrittenBytes = 8;
    const Outcome run = RunWith(kernel, 804);
    EXPECT_EQ(run.result.status, aspi::SS_ERR);
    const std::array<std::uint8_t, 16> fixed = {0x70, 0, 0x02, 0, 0,    0,    0, 0x0A,
                                                0,    0, 0,    0, 0x04, 0x01, 0, 0};
    EXPECT_EQ(run.result.sense, fixed);
}

}  // namespace
