// SPDX-License-Identifier: GPL-3.0-or-later
// The one file that speaks the kernel's SG_IO interface; everything around it is in sg_bus.cpp
// and sg_result_mapping.cpp, where tests reach it without a device.
#include "shim/linux/sg_backend.h"

#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iostream>

#include "aspi/srb.h"
#include "shim/linux/sg_bus.h"

namespace shim {
namespace {

int IssueSgIo(int fd, const SgIoRequest& request, SgIoReply& reply) {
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
    while (ioctl(fd, SG_IO, &header) < 0) {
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

}  // namespace

std::unique_ptr<Backend> MakeSgBackend() {
    return MakeSgBus(SgBusSettings{"/sys", "/dev", IssueSgIo, &std::cerr});
}

}  // namespace shim
