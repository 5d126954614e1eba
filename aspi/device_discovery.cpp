// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/device_discovery.h"

#include <string>

#include "aspi/cdrom_addresses.h"

namespace aspi {
namespace {

// The block is reused from adapter to adapter, so its header is filled in again for each call. The
// status is read as soon as the call returns, without a wait: an inquiry still pending then counts
// as no answer.
bool AdapterAnswers(Layer& layer, SRB_HAInquiry& block, std::uint8_t adapter) {
    block.SRB_Cmd = SC_HA_INQUIRY;
    block.SRB_HaId = adapter;
    block.SRB_Flags = 0;
    block.SRB_Hdr_Rsvd.Set(0);
    // Reset before sending, so that the SS_COMP of the adapter before cannot pass for this one's
    // answer.
    StoreStatus(block, SS_PENDING);
    layer.SendASPI32CommandEx(&block);
    return LoadStatus(block) == SS_COMP;
}

// Works on the reused block as AdapterAnswers does, with the target and LUN added. ScanCdRoms
// leaves the LUN at its default of 0; IsCdRomAt passes its own.
bool IsCdRom(Layer& layer, SRB_GDEVBlock& block, std::uint8_t adapter, std::uint8_t target,
             std::uint8_t lun = 0) {
    block.SRB_Cmd = SC_GET_DEV_TYPE;
    block.SRB_HaId = adapter;
    block.SRB_Flags = 0;
    block.SRB_Hdr_Rsvd.Set(0);
    block.SRB_Target = target;
    block.SRB_Lun = lun;
    StoreStatus(block, SS_PENDING);
    layer.SendASPI32CommandEx(&block);
    // The device type counts only after SS_COMP, as the block may still hold the type of the
    // target asked before.
    return LoadStatus(block) == SS_COMP && block.SRB_DeviceType == DTYPE_CDROM;
}

// The one scan: LUN 0 of targets 0 to 7 of each adapter that answers its inquiry, in
// adapter-then-target order, each CD-ROM device handed to `found` until it answers false.
template <typename Found>
void ScanCdRoms(Layer& layer, std::int16_t adapterCount, SRB_HAInquiry& adapterInquiry,
                SRB_GDEVBlock& deviceQuery, Found found) {
    // A count of 0 or less scans nothing. AdapterCountFromSupportWord gives at most 255, so each
    // adapter number fits the byte it is cast to.
    for (std::int16_t adapter = 0; adapter < adapterCount; ++adapter) {
        const auto adapterByte = static_cast<std::uint8_t>(adapter);
        // An adapter that does not answer is passed over without asking for its eight targets, and
        // the scan goes on with the next one.
        if (!AdapterAnswers(layer, adapterInquiry, adapterByte)) {
            continue;
        }
        for (std::int16_t target = 0; target < kTargetsScanned; ++target) {
            // `found` is called only for a CD-ROM device, and its false ends the whole scan, not
            // just this adapter.
            if (IsCdRom(layer, deviceQuery, adapterByte, static_cast<std::uint8_t>(target)) &&
                !found(DeviceLocation{adapter, target, 0})) {
                return;
            }
        }
    }
}

}  // namespace

std::int16_t AdapterCountFromSupportWord(std::uint32_t supportWord) {
    // For example, 0x0112 splits into status 0x01 and count 0x12, which is 18; the count stands
    // only if the status is SS_COMP.
    const std::uint32_t status = (supportWord >> 8) & 0xFF;
    const std::uint32_t count = supportWord & 0xFF;
    return static_cast<std::int16_t>(status == SS_COMP ? count : 0);
}

std::int16_t AspiGetNumAdapters(Layer& layer) {
    return AdapterCountFromSupportWord(layer.GetASPI32SupportInfoEx());
}

bool FindFirstCdRom(Layer& layer, std::int16_t adapterCount, DeviceLocation& location,
                    SRB_HAInquiry& adapterInquiry, SRB_GDEVBlock& deviceQuery, DebugTrace& trace) {
    bool found = false;
    ScanCdRoms(layer, adapterCount, adapterInquiry, deviceQuery, [&](DeviceLocation cdRom) {
        location.adapter = cdRom.adapter;
        location.target = cdRom.target;
        found = true;
        // Stops at the first drive, so later targets and adapters are not asked.
        return false;
    });
    if (!found) {
        return false;
    }
    // Counters, not bytes from the layer: decimal like every other number shown.
    trace.Line("CDROM  HA:" + std::to_string(location.adapter) +
               "  ID:" + std::to_string(location.target) + "  LU:0");
    // The addresses take a layer call for every drive.
    if (trace.Records()) {
        // The scan has ended by now, so these calls do not come between its queries.
        TraceCdRomAddresses(layer, location, trace);
    }
    return true;
}

std::vector<DeviceLocation> FindAllCdRoms(Layer& layer, std::int16_t adapterCount,
                                          SRB_HAInquiry& adapterInquiry,
                                          SRB_GDEVBlock& deviceQuery) {
    std::vector<DeviceLocation> found;
    ScanCdRoms(layer, adapterCount, adapterInquiry, deviceQuery, [&](DeviceLocation cdRom) {
        found.push_back(cdRom);
        // Keeps the scan going to the last target, so every drive is collected.
        return true;
    });
    return found;
}

// Sends the one device query, without the adapter inquiry that a scan makes first.
bool IsCdRomAt(Layer& layer, DeviceLocation location, SRB_GDEVBlock& deviceQuery) {
    return IsCdRom(layer, deviceQuery, static_cast<std::uint8_t>(location.adapter),
                   static_cast<std::uint8_t>(location.target),
                   static_cast<std::uint8_t>(location.lun));
}

}  // namespace aspi
