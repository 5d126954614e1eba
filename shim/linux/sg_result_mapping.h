// SPDX-License-Identifier: GPL-3.0-or-later
// What the kernel answers to SG_IO, and how it fails, turned into the layer's result bytes:
// the host and driver bytes into ASPI host statuses, the sense into fixed format.
#pragma once

#include <cstdint>
#include <span>

#include "shim/backend.h"
#include "shim/linux/sg_io.h"
#include "wire/srb.h"

namespace shim {

// The host status of a command that the kernel refused to issue (SG_IO failed with EPERM or
// EACCES, as for a command the kernel does not allow on a read-only open). ASPI has no value
// for it; one of our own cannot be taken for a fault of the bus such as a selection timeout.
inline constexpr std::uint8_t kHaStatKernelRefused = aspi::HASTAT_KERNEL_REFUSED;

// Whether an errno value from an open or from SG_IO means "not allowed".
[[nodiscard]] bool IsPermissionError(int error);

// The result bytes of a command the kernel ran: `sense` is the sense area it wrote into.
[[nodiscard]] ScsiResult MapReply(const SgIoReply& reply, std::span<const std::uint8_t> sense);

// The result of a command that the kernel refused to issue for lack of permission.
[[nodiscard]] ScsiResult KernelRefusedResult();

// The result of a command whose device node we may not open. Not a selection timeout: the
// device is there, and the user can be let in.
[[nodiscard]] ScsiResult NoPermissionResult();

// The result of a command for which SG_IO failed with `error`: a host status of the layer's
// own for each reason, never one that reads as a fault of the bus.
[[nodiscard]] ScsiResult KernelFailureResult(int error);

// The result of a command that never reached the device: it could not be opened.
[[nodiscard]] ScsiResult UnreachedResult();

}  // namespace shim
