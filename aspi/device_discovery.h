// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the drive: the adapter count from the layer's SupportWord, then the first CD-ROM
// device in adapter-then-target order.
#pragma once

#include <cstdint>
#include <vector>

#include "aspi/debug_trace.h"
#include "aspi/device_location.h"
#include "aspi/layer.h"
#include "wire/srb.h"

namespace aspi {

inline constexpr std::int16_t kTargetsScanned = 8;

// The status is bits 8 to 15 exactly and the count the whole low byte: a failed layer never
// shows adapters, and 18 adapters stay 18.
[[nodiscard]] std::int16_t AdapterCountFromSupportWord(std::uint32_t supportWord);

[[nodiscard]] std::int16_t AspiGetNumAdapters(Layer& layer);

// Looks at LUN 0 of targets 0 to 7 of each adapter that answers its inquiry; the first device of
// type DTYPE_CDROM wins. Overwrites `location` and answers true only when one is found. The two
// blocks belong to the run and are reused for every adapter and target.
[[nodiscard]] bool FindFirstCdRom(Layer& layer, std::int16_t adapterCount, DeviceLocation& location,
                                  SRB_HAInquiry& adapterInquiry, SRB_GDEVBlock& deviceQuery,
                                  DebugTrace& trace);

// Every CD-ROM device at LUN 0 of targets 0 to 7 of each adapter that answers, in the same
// order, without tracing them.
[[nodiscard]] std::vector<DeviceLocation> FindAllCdRoms(Layer& layer, std::int16_t adapterCount,
                                                        SRB_HAInquiry& adapterInquiry,
                                                        SRB_GDEVBlock& deviceQuery);

// Whether the device at `location` (any LUN) is a CD-ROM device.
[[nodiscard]] bool IsCdRomAt(Layer& layer, DeviceLocation location, SRB_GDEVBlock& deviceQuery);

}  // namespace aspi
