// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/srb_dispatch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "platform/event.h"
#include "wire/block_fields.h"
#include "wire/srb.h"

namespace shim {
namespace {

// The field is zeroed first, so a short text is padded with zero bytes. A text of 16 bytes or more
// fills it with no terminator: of 20 bytes the first 16 are kept, and a reader must stop at the
// field's end.
void CopyText(std::array<std::uint8_t, 16>& field, const std::string& text) {
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
}

// The adapter's fields are filled in only when the backend answers SS_COMP; on any other status
// they keep what the caller had in them. The status goes into the block after them and is also
// returned.
std::uint8_t InquireAdapter(Backend& backend, aspi::SRB_HAInquiry& block) {
    const AdapterAnswer answer = backend.InquireAdapter(block.SRB_HaId);
    if (answer.status == aspi::SS_COMP) {
        block.HA_Count = answer.adapterCount;
        block.HA_SCSI_ID = answer.scsiId;
        CopyText(block.HA_ManagerId, answer.managerId);
        CopyText(block.HA_Identifier, answer.identifier);
    }
    aspi::StoreStatus(block, answer.status);
    return answer.status;
}

// On a failure SRB_DeviceType is left as the caller set it, so it means something only with
// SS_COMP.
std::uint8_t GetDeviceType(Backend& backend, aspi::SRB_GDEVBlock& block) {
    const DeviceAnswer answer = backend.DeviceType(block.SRB_HaId, block.SRB_Target, block.SRB_Lun);
    if (answer.status == aspi::SS_COMP) {
        block.SRB_DeviceType = answer.deviceType;
    }
    aspi::StoreStatus(block, answer.status);
    return answer.status;
}

// A name cut to its field would name another node or group: one that does not fit stays empty.
template <std::size_t Capacity>
void CopyName(const std::string& name, std::array<char, Capacity>& field) {
    field.fill('\0');
    // The strict comparison keeps room for a terminating zero: a field of 32 takes at most 31
    // characters, and a name of 32 leaves it empty.
    if (name.size() < Capacity) {
        std::copy(name.begin(), name.end(), field.begin());
    }
}

// Looks up one drive by index and answers SS_NO_DEVICE when the backend has no entry there. The
// two node flags choose which node name is returned, and since the block has one field for it,
// setting both is refused.
std::uint8_t GetCdRomAddress(Backend& backend, aspi::SRB_CdRomAddress& block) {
    const bool generic = (block.SRB_Flags & aspi::SRB_GENERIC_NODE) != 0;
    const bool blockNode = (block.SRB_Flags & aspi::SRB_BLOCK_NODE) != 0;
    if (generic && blockNode) {
        aspi::StoreStatus(block, aspi::SS_INVALID_SRB);
        return aspi::SS_INVALID_SRB;
    }
    // The group is that of the node the layer opens, the one a refused user must be let into.
    const bool withNodeGroup =
        (block.SRB_Flags & aspi::SRB_NO_NODE_GROUP) == 0 && !generic && !blockNode;
    const std::optional<CdRomEntry> entry = backend.CdRom(block.SRB_Index, withNodeGroup);
    if (!entry) {
        aspi::StoreStatus(block, aspi::SS_NO_DEVICE);
        return aspi::SS_NO_DEVICE;
    }
    block.SRB_HaId = entry->adapter;
    block.SRB_Target = entry->target;
    block.SRB_HasKernelAddress = entry->kernel ? 1 : 0;
    // Without a kernel address zeros are stored, and only SRB_HasKernelAddress tells them from a
    // real address of 0:0:0:0.
    const KernelAddress kernel = entry->kernel.value_or(KernelAddress{});
    block.SRB_KernelHost.Set(kernel.host);
    block.SRB_KernelChannel.Set(kernel.channel);
    block.SRB_KernelTarget.Set(kernel.target);
    block.SRB_KernelLun.Set(kernel.lun);
    CopyName(generic     ? entry->genericNode
             : blockNode ? entry->blockNode
                         : entry->node,
             block.SRB_DeviceNode);
    // An empty name is still copied when no group is wanted, which clears whatever the caller left
    // in the field.
    CopyName(withNodeGroup ? entry->nodeGroup : std::string(), block.SRB_NodeGroup);
    aspi::StoreStatus(block, aspi::SS_COMP);
    return aspi::SS_COMP;
}

std::uint8_t Refuse(aspi::SRB_ExecSCSICmd& block, std::uint8_t status) {
    aspi::StoreStatus(block, status);
    return status;
}

// Checks the block, then hands the backend spans into the caller's own memory. The block and its
// reply buffer must therefore stay valid until the status leaves pending.
std::uint8_t ExecuteScsiCommand(Backend& backend, aspi::SRB_ExecSCSICmd& block) {
    const std::uint32_t lengthBytes = block.SRB_BufLen.Get();
    auto* reply = static_cast<std::uint8_t*>(aspi::FromBufferField(block.SRB_BufPointer.Get()));
    const bool dataOut = (block.SRB_Flags & aspi::SRB_DIR_OUT) != 0;
    // A CDB length above the capacity would make the span below run past CDBByte. A null buffer is
    // accepted only with a length of zero.
    if (dataOut || block.SRB_CDBLen == 0 || block.SRB_CDBLen > aspi::kCdbCapacity ||
        (lengthBytes != 0 && reply == nullptr)) {
        return Refuse(block, aspi::SS_INVALID_SRB);
    }
    ScsiCommand command;
    command.adapter = block.SRB_HaId;
    command.target = block.SRB_Target;
    command.lun = block.SRB_Lun;
    command.flags = block.SRB_Flags;
    command.cdb = std::span<const std::uint8_t>(block.CDBByte.data(), block.SRB_CDBLen);
    command.cdbArea = block.CDBByte;
    command.reply = std::span<std::uint8_t>(reply, reply == nullptr ? 0 : lengthBytes);
    // This limit also bounds the copy into SenseArea on completion.
    command.senseLength =
        static_cast<std::uint8_t>(std::min<std::size_t>(block.SRB_SenseLen, aspi::kSenseCapacity));

    // Pending is stored before the command starts because the completion may run inside
    // StartCommand. Stored afterwards, it could overwrite the final status and leave the caller
    // waiting for ever.
    aspi::StoreStatus(block, aspi::SS_PENDING);
    // The sense length is captured by value, since `command` is a local that may be gone when the
    // completion runs.
    backend.StartCommand(command, [&block,
                                   senseLength = command.senseLength](const ScsiResult& result) {
        block.SRB_HaStat = result.haStat;
        block.SRB_TargStat = result.targStat;
        block.SRB_Attempts = result.attempts;
        // The count never exceeds the buffer length in the block: 5000 bytes reported for a buffer
        // of 4096 are stored as 4096.
        block.SRB_TransferCount.Set(std::min(result.transferredBytes, block.SRB_BufLen.Get()));
        block.SRB_HasTransferCount = aspi::kTransferCountSet;
        std::copy_n(result.sense.begin(), senseLength, block.SenseArea.begin());
        // The event is signalled before the status is stored: once the caller has seen the
        // status leave pending it may close the event and release the block, and nothing of
        // this command touches either afterwards.
        if ((block.SRB_Flags & aspi::SRB_EVENT_NOTIFY) != 0 && result.signalEvent) {
            platform::SetEvent(aspi::FromEventField(block.SRB_PostProc.Get()));
        }
        // A finished command must not read as pending, or a caller polling the status would never
        // see it end.
        aspi::StoreStatus(block, result.status == aspi::SS_PENDING ? aspi::SS_ERR : result.status);
    });
    // Accepted: the command is the backend's now, and it may already have completed on its
    // thread; what the call answers does not depend on that race.
    return aspi::SS_PENDING;
}

}  // namespace

// The command code in the common header decides which block type the memory is read as, so the
// caller must supply a block of that type's full size. For a SCSI command that was accepted the
// return value is SS_PENDING, and the outcome is found in the block.
std::uint32_t Dispatch(Backend& backend, void* requestBlock) {
    if (requestBlock == nullptr) {
        return aspi::SS_INVALID_SRB;
    }
    auto& header = *static_cast<aspi::SRB_Header*>(requestBlock);
    switch (header.SRB_Cmd) {
        case aspi::SC_HA_INQUIRY:
            return InquireAdapter(backend, *static_cast<aspi::SRB_HAInquiry*>(requestBlock));
        case aspi::SC_GET_DEV_TYPE:
            return GetDeviceType(backend, *static_cast<aspi::SRB_GDEVBlock*>(requestBlock));
        case aspi::SC_EXEC_SCSI_CMD:
            return ExecuteScsiCommand(backend, *static_cast<aspi::SRB_ExecSCSICmd*>(requestBlock));
        case aspi::SC_GET_CDROM_ADDRESS:
            return GetCdRomAddress(backend, *static_cast<aspi::SRB_CdRomAddress*>(requestBlock));
        default:
            // Only the header is written here, as nothing is known of the block beyond it.
            aspi::StoreStatus(header, aspi::SS_INVALID_CMD);
            return aspi::SS_INVALID_CMD;
    }
}

}  // namespace shim
