// SPDX-License-Identifier: GPL-3.0-or-later
// The one file that speaks the kernel's SG_IO interface (<scsi/sg.h>).
#include "shim/linux/sg_io.h"

#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "shim/linux/sg_result_mapping.h"
#include "wire/srb.h"

namespace shim {

namespace {

int KernelSgIo(int fd, sg_io_hdr* header) {
    return ioctl(fd, SG_IO, header);
}

}  // namespace

int IssueSgIo(int fd, const SgIoRequest& request, SgIoReply& reply) {
    return IssueSgIoThrough(fd, request, reply, KernelSgIo);
}

int IssueSgIoThrough(int fd, const SgIoRequest& request, SgIoReply& reply, SgIoctl issue) {
    // The kernel only reads the CDB, but its header wants a pointer to modifiable bytes.
    std::array<unsigned char, aspi::kCdbCapacity> cdb{};
    const std::size_t cdbBytes = std::min(request.cdb.size(), cdb.size());
    std::copy_n(request.cdb.begin(), cdbBytes, cdb.begin());

    sg_io_hdr_t header{};
    header.interface_id = 'S';
    header.dxfer_direction = request.data.empty() ? SG_DXFER_NONE : SG_DXFER_FROM_DEV;
    header.cmd_len = static_cast<unsigned char>(cdbBytes);
    header.mx_sb_len = static_cast<unsigned char>(request.sense.size());
    header.dxfer_len = static_cast<unsigned int>(request.data.size());
    header.dxferp = request.data.data();
    header.cmdp = cdb.data();
    header.sbp = request.sense.data();
    header.timeout = request.timeoutMs;
    while (issue(fd, &header) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    reply.status = header.status;
    reply.hostStatus = header.host_status;
    reply.driverStatus = header.driver_status;
    reply.residBytes = header.resid;
    reply.senseWrittenBytes = header.sb_len_wr;
    return 0;
}

ScsiResult RunSgCommand(int fd, const ScsiCommand& command, const SgIoFunction& io) {
    // The dispatch refuses data-out before any backend sees it; this backend refuses it as
    // well, so that it never writes to a drive whoever calls it.
    if ((command.flags & aspi::SRB_DIR_OUT) != 0 || command.reply.size() > kMaxTransferBytes) {
        ScsiResult refused;
        refused.status = aspi::SS_INVALID_SRB;
        return refused;
    }
    // The kernel writes into a buffer of our own, not into the caller's reply area: it may
    // hand back the whole buffer after a short transfer, and the untransferred rest of the
    // caller's area must keep what it held.
    std::vector<std::uint8_t> data(command.reply.size());
    std::vector<std::uint8_t> sense(command.senseLength);
    SgIoRequest request;
    request.cdb = command.cdb;
    request.data = data;
    request.sense = sense;
    request.timeoutMs = kSgTimeoutMs;
    SgIoReply reply;
    if (const int error = io(fd, request, reply); error != 0) {
        return KernelFailureResult(error);
    }
    ScsiResult result = MapReply(reply, sense);
    // After a transport failure the data area holds nothing the device vouched for. The residual
    // is what the kernel did not fill: a negative or oversized one is taken as nothing or all.
    if (result.haStat == aspi::HASTAT_OK) {
        const std::size_t residBytes = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::max(reply.residBytes, 0)), 0, data.size());
        const std::size_t sent = data.size() - residBytes;
        std::copy_n(data.begin(), sent, command.reply.begin());
        result.transferredBytes = static_cast<std::uint32_t>(sent);
    }
    return result;
}

}  // namespace shim
