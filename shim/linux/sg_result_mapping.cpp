// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/sg_result_mapping.h"

#include <algorithm>
#include <cerrno>

#include "shim/linux/sense_format.h"
#include "wire/srb.h"

namespace shim {
namespace {

// The kernel's host byte (DID_*) and driver byte (DRIVER_*) values, as SG_IO reports them.
constexpr std::uint16_t kDidOk = 0x00;
constexpr std::uint16_t kDidNoConnect = 0x01;
constexpr std::uint16_t kDidBusBusy = 0x02;
constexpr std::uint16_t kDidTimeOut = 0x03;
constexpr std::uint16_t kDidBadTarget = 0x04;
constexpr std::uint16_t kDidAbort = 0x05;
constexpr std::uint16_t kDidParity = 0x06;
constexpr std::uint16_t kDidReset = 0x08;
constexpr std::uint16_t kDidTransportDisrupted = 0x0E;
constexpr std::uint16_t kDidTransportFailfast = 0x0F;
constexpr std::uint16_t kDriverTimeout = 0x06;
// DRIVER_SENSE only says that sense data came back; it is no failure of its own.
constexpr std::uint16_t kDriverSense = 0x08;
// The low nibble is the driver status; the high one held the driver's retry suggestion.
constexpr std::uint16_t kDriverStatusMask = 0x0F;

std::uint8_t HostAdapterStatus(std::uint16_t hostStatus) {
    switch (hostStatus) {
        case kDidOk:
            return aspi::HASTAT_OK;
        case kDidNoConnect:
        case kDidBusBusy:
        case kDidBadTarget:
        case kDidTransportDisrupted:
        case kDidTransportFailfast:
            return aspi::HASTAT_SEL_TO;
        case kDidTimeOut:
        case kDidAbort:  // the kernel aborts a command when its time is up
            return aspi::HASTAT_COMMAND_TIMEOUT;
        case kDidParity:
            return aspi::HASTAT_PARITY_ERROR;
        case kDidReset:
            return aspi::HASTAT_BUS_RESET;
        default:
            // The nearest value the layer has for "the transport failed the command".
            return aspi::HASTAT_PHASE_ERR;
    }
}

std::uint8_t DriverAdapterStatus(std::uint16_t driverStatus) {
    switch (driverStatus & kDriverStatusMask) {
        case 0:
        case kDriverSense:
            return aspi::HASTAT_OK;
        case kDriverTimeout:
            return aspi::HASTAT_COMMAND_TIMEOUT;
        default:
            return aspi::HASTAT_PHASE_ERR;
    }
}

}  // namespace

ScsiResult MapReply(const SgIoReply& reply, std::span<const std::uint8_t> sense) {
    ScsiResult result;
    result.haStat = HostAdapterStatus(reply.hostStatus);
    // The host byte says more than the driver byte when both report a failure.
    if (result.haStat == aspi::HASTAT_OK) {
        result.haStat = DriverAdapterStatus(reply.driverStatus);
    }
    result.targStat = reply.status;
    const bool good = result.haStat == aspi::HASTAT_OK && reply.status == aspi::STATUS_GOOD;
    result.status = good ? aspi::SS_COMP : aspi::SS_ERR;
    const std::size_t senseBytes = std::min<std::size_t>(reply.senseWrittenBytes, sense.size());
    result.sense = FixedFormatSense(sense.first(senseBytes));
    return result;
}

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

ScsiResult UnreachedResult() {
    ScsiResult result;
    result.status = aspi::SS_ERR;
    result.haStat = aspi::HASTAT_SEL_TO;
    return result;
}

ScsiResult NoPermissionResult() {
    ScsiResult result;
    result.status = aspi::SS_ERR;
    result.haStat = aspi::HASTAT_NO_PERMISSION;
    return result;
}

ScsiResult KernelRefusedResult() {
    ScsiResult refused;
    refused.status = aspi::SS_ERR;
    refused.haStat = kHaStatKernelRefused;
    return refused;
}

ScsiResult KernelFailureResult(int error) {
    if (IsPermissionError(error)) {
        return KernelRefusedResult();
    }
    ScsiResult failed;
    failed.status = aspi::SS_ERR;
    switch (error) {
        case EINVAL:
            failed.haStat = aspi::HASTAT_KERNEL_INVALID;
            break;
        case ENOMEM:
            failed.haStat = aspi::HASTAT_KERNEL_NO_MEMORY;
            break;
        case ENODEV:
        case ENXIO:
            failed.haStat = aspi::HASTAT_KERNEL_NO_DEVICE;
            break;
        case ENOTTY:
            failed.haStat = aspi::HASTAT_KERNEL_NOT_SCSI;
            break;
        case EBUSY:
        case EAGAIN:
            failed.haStat = aspi::HASTAT_KERNEL_BUSY;
            break;
        case EIO:
            failed.haStat = aspi::HASTAT_KERNEL_IO_ERROR;
            break;
        default:
            failed.haStat = aspi::HASTAT_KERNEL_FAILED;
            break;
    }
    return failed;
}

}  // namespace shim
