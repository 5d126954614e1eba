// SPDX-License-Identifier: GPL-3.0-or-later
// One SCSI command through the kernel's SG_IO request: the request built from the layer's
// command, the ioctl itself, and the reply copied back. The ioctl is a parameter of the run, so
// that tests give the kernel's answers without a device.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "shim/backend.h"

// The kernel's request header (<scsi/sg.h>), which only sg_io.cpp and its tests include.
struct sg_io_hdr;

namespace shim {

// What goes to the kernel: the CDB, a data-in area (empty for no data phase), the sense area
// and the time limit.
struct SgIoRequest {
    std::span<const std::uint8_t> cdb;
    std::span<std::uint8_t> data;
    std::span<std::uint8_t> sense;
    std::uint32_t timeoutMs = 0;
};

// What the kernel answers, field for field as SG_IO reports it.
struct SgIoReply {
    std::uint8_t status = 0;  // SCSI status byte
    std::uint16_t hostStatus = 0;
    std::uint16_t driverStatus = 0;
    std::int32_t residBytes = 0;
    std::uint8_t senseWrittenBytes = 0;
};

// Issues the request on the open device `fd`: 0 when the kernel ran it, else an errno value.
using SgIoFunction = std::function<int(int fd, const SgIoRequest&, SgIoReply&)>;

// A cold drive spinning up a freshly inserted disc can take well over ten seconds to answer
// READ TOC; 30 seconds is what the kernel's own CD-ROM driver allows a command.
inline constexpr std::uint32_t kSgTimeoutMs = 30'000;

// Well above any reply a CD-ROM command gives; a larger SRB_BufLen is refused before any
// memory is taken for it.
inline constexpr std::size_t kMaxTransferBytes = std::size_t{16} * 1024 * 1024;

// The ioctl itself, as ioctl(fd, SG_IO, header) answers: 0, or -1 with errno set. A parameter
// of IssueSgIoThrough, so that tests see the header the kernel would get and answer it.
using SgIoctl = int (*)(int fd, sg_io_hdr* header);

// The kernel's SG_IO on the open device `fd`: the only place that speaks it.
[[nodiscard]] int IssueSgIo(int fd, const SgIoRequest& request, SgIoReply& reply);
// The same through `issue`: builds the header, retries an interrupted call and copies the
// kernel's answer into `reply`.
[[nodiscard]] int IssueSgIoThrough(int fd, const SgIoRequest& request, SgIoReply& reply,
                                   SgIoctl issue);

// Runs `command` (data-in or no data) and gives its result bytes. Only the bytes the device
// transferred are copied into command.reply; the rest of it keeps what it held.
[[nodiscard]] ScsiResult RunSgCommand(int fd, const ScsiCommand& command, const SgIoFunction& io);

}  // namespace shim
