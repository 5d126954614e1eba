// SPDX-License-Identifier: GPL-3.0-or-later
// The request blocks handed to the layer, byte for byte as they cross to it, and their constants.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "bytes/byte_order.h"

namespace aspi {

// Command codes.
inline constexpr std::uint8_t SC_HA_INQUIRY = 0x00;
inline constexpr std::uint8_t SC_GET_DEV_TYPE = 0x01;
inline constexpr std::uint8_t SC_EXEC_SCSI_CMD = 0x02;
// This layer's own command, outside the range ASPI defines: where the layer's CD-ROM devices
// are, so that a trace can name them all.
inline constexpr std::uint8_t SC_GET_CDROM_ADDRESS = 0x80;

// SRB_Status values.
inline constexpr std::uint8_t SS_PENDING = 0x00;
inline constexpr std::uint8_t SS_COMP = 0x01;
inline constexpr std::uint8_t SS_ABORTED = 0x02;
inline constexpr std::uint8_t SS_ERR = 0x04;
inline constexpr std::uint8_t SS_INVALID_CMD = 0x80;
inline constexpr std::uint8_t SS_INVALID_HA = 0x81;
inline constexpr std::uint8_t SS_NO_DEVICE = 0x82;
inline constexpr std::uint8_t SS_INVALID_SRB = 0xE0;

// SRB_HaStat values.
inline constexpr std::uint8_t HASTAT_OK = 0x00;
inline constexpr std::uint8_t HASTAT_TIMEOUT = 0x09;
inline constexpr std::uint8_t HASTAT_COMMAND_TIMEOUT = 0x0B;
inline constexpr std::uint8_t HASTAT_SEL_TO = 0x11;
inline constexpr std::uint8_t HASTAT_DO_DU = 0x12;
inline constexpr std::uint8_t HASTAT_BUS_FREE = 0x13;
inline constexpr std::uint8_t HASTAT_PHASE_ERR = 0x14;
inline constexpr std::uint8_t HASTAT_BUS_RESET = 0x1B;
inline constexpr std::uint8_t HASTAT_PARITY_ERROR = 0x1C;
// This layer's own, for which ASPI has no value: the kernel refused to issue the command.
inline constexpr std::uint8_t HASTAT_KERNEL_REFUSED = 0x20;
// This layer's own as well: the device's node could not be opened for lack of permission.
inline constexpr std::uint8_t HASTAT_NO_PERMISSION = 0x21;
// Also the layer's own: the kernel did not issue the command, for the reason each names, so
// that no such fault reads as a fault of the bus.
inline constexpr std::uint8_t HASTAT_KERNEL_INVALID = 0x22;    // EINVAL
inline constexpr std::uint8_t HASTAT_KERNEL_NO_MEMORY = 0x23;  // ENOMEM
inline constexpr std::uint8_t HASTAT_KERNEL_NO_DEVICE = 0x24;  // ENODEV, ENXIO
inline constexpr std::uint8_t HASTAT_KERNEL_NOT_SCSI = 0x25;   // ENOTTY
inline constexpr std::uint8_t HASTAT_KERNEL_BUSY = 0x26;       // EBUSY, EAGAIN
inline constexpr std::uint8_t HASTAT_KERNEL_IO_ERROR = 0x27;   // EIO
inline constexpr std::uint8_t HASTAT_KERNEL_FAILED = 0x28;     // any other errno value

// SRB_TargStat values (SCSI status).
inline constexpr std::uint8_t STATUS_GOOD = 0x00;
inline constexpr std::uint8_t STATUS_CHKCOND = 0x02;
inline constexpr std::uint8_t STATUS_BUSY = 0x08;

// SRB_Flags bits.
inline constexpr std::uint8_t SRB_DIR_IN = 0x08;
inline constexpr std::uint8_t SRB_DIR_OUT = 0x10;
inline constexpr std::uint8_t SRB_EVENT_NOTIFY = 0x40;
// This layer's own: the caller has nothing else to do while the command runs, so the layer may
// run it on the caller's thread and return with SRB_Status already final, sparing the hand-over
// to its own thread and back. A request, not a promise: a backend may still complete the
// command later (the emulated bus always does, and a retry runs on the layer's thread), so the
// caller waits as it would without the flag. The command's time limit is then the kernel's.
inline constexpr std::uint8_t SRB_RUN_IN_CALL = 0x80;

// Bytes 28 to 35 of SRB_ExecSCSICmd, reserved in ASPI and zero when submitted, carry this
// layer's own results: the attempts it made, and how many bytes of the reply area the device
// filled (SRB_TransferCount, valid when SRB_HasTransferCount is kTransferCountSet). A layer that
// leaves them zero does not say; its reply area then counts as filled whole, as the drive left it.
inline constexpr std::uint8_t kTransferCountSet = 1;

inline constexpr std::uint8_t DTYPE_CDROM = 0x05;
inline constexpr std::uint8_t SENSE_LEN = 14;

inline constexpr std::size_t kSrbSize = 80;
inline constexpr std::size_t kCdbCapacity = 16;
inline constexpr std::size_t kNodeNameCapacity = 32;
inline constexpr std::size_t kGroupNameCapacity = 20;
inline constexpr std::size_t kSenseCapacity = 16;

struct SRB_Header {
    std::uint8_t SRB_Cmd;      //   0
    std::uint8_t SRB_Status;   //   1
    std::uint8_t SRB_HaId;     //   2
    std::uint8_t SRB_Flags;    //   3
    bytes::Le32 SRB_Hdr_Rsvd;  //   4
};

struct SRB_HAInquiry {
    std::uint8_t SRB_Cmd;                        //   0
    std::uint8_t SRB_Status;                     //   1
    std::uint8_t SRB_HaId;                       //   2
    std::uint8_t SRB_Flags;                      //   3
    bytes::Le32 SRB_Hdr_Rsvd;                    //   4
    std::uint8_t HA_Count;                       //   8
    std::uint8_t HA_SCSI_ID;                     //   9
    std::array<std::uint8_t, 16> HA_ManagerId;   //  10
    std::array<std::uint8_t, 16> HA_Identifier;  //  26
    std::array<std::uint8_t, 16> HA_Unique;      //  42
    bytes::Le16 HA_Rsvd1;                        //  58
    std::array<std::uint8_t, 20> HA_Rsvd2;       //  60
};

struct SRB_GDEVBlock {
    std::uint8_t SRB_Cmd;                    //   0
    std::uint8_t SRB_Status;                 //   1
    std::uint8_t SRB_HaId;                   //   2
    std::uint8_t SRB_Flags;                  //   3
    bytes::Le32 SRB_Hdr_Rsvd;                //   4
    std::uint8_t SRB_Target;                 //   8
    std::uint8_t SRB_Lun;                    //   9
    std::uint8_t SRB_DeviceType;             //  10
    std::uint8_t SRB_Rsvd1;                  //  11
    std::array<std::uint8_t, 68> SRB_Rsvd2;  //  12
};

struct SRB_ExecSCSICmd {
    std::uint8_t SRB_Cmd;                                //   0
    std::uint8_t SRB_Status;                             //   1
    std::uint8_t SRB_HaId;                               //   2
    std::uint8_t SRB_Flags;                              //   3
    bytes::Le32 SRB_Hdr_Rsvd;                            //   4
    std::uint8_t SRB_Target;                             //   8
    std::uint8_t SRB_Lun;                                //   9
    bytes::Le16 SRB_Rsvd1;                               //  10
    bytes::Le32 SRB_BufLen;                              //  12
    bytes::Le32 SRB_BufPointer;                          //  16
    std::uint8_t SRB_SenseLen;                           //  20
    std::uint8_t SRB_CDBLen;                             //  21
    std::uint8_t SRB_HaStat;                             //  22
    std::uint8_t SRB_TargStat;                           //  23
    bytes::Le32 SRB_PostProc;                            //  24
    std::uint8_t SRB_Attempts;                           //  28: filled by this layer, 0 if not
    std::uint8_t SRB_HasTransferCount;                   //  29: 1 when SRB_TransferCount is set
    std::array<std::uint8_t, 2> SRB_Rsvd3;               //  30
    bytes::Le32 SRB_TransferCount;                       //  32: reply bytes the device sent
    std::array<std::uint8_t, 12> SRB_Rsvd2;              //  36
    std::array<std::uint8_t, kCdbCapacity> CDBByte;      //  48
    std::array<std::uint8_t, kSenseCapacity> SenseArea;  //  64
};

// SC_GET_CDROM_ADDRESS: the caller sets SRB_Index; the layer answers SS_COMP with the ASPI
// address of its CD-ROM device number SRB_Index (0, 1, ... in adapter-then-target order) and,
// when SRB_HasKernelAddress is 1, the kernel's own address of it; SS_NO_DEVICE past the last.
// SRB_DeviceNode names the device node the layer opens for it and SRB_NodeGroup the group that
// owns the node, each NUL-terminated, empty when unknown or too long for its field: what a user
// refused the node must know to be let in. A caller that needs only the addresses sets
// SRB_NO_NODE_GROUP in SRB_Flags: the group's name is looked up in the system's group database,
// the slow part of the answer, and SRB_NodeGroup stays empty.
inline constexpr std::uint8_t SRB_NO_NODE_GROUP = 0x01;
// A caller that names drives by their nodes asks for each node in turn: SRB_GENERIC_NODE puts
// the drive's generic node ("/dev/sg3") in SRB_DeviceNode, SRB_BLOCK_NODE its block node
// ("/dev/sr0"), in place of the node the layer opens, empty when the drive has no such node.
// SRB_NodeGroup then stays empty. Both at once are refused with SS_INVALID_SRB.
inline constexpr std::uint8_t SRB_GENERIC_NODE = 0x02;
inline constexpr std::uint8_t SRB_BLOCK_NODE = 0x04;

struct SRB_CdRomAddress {
    std::uint8_t SRB_Cmd;                                //   0
    std::uint8_t SRB_Status;                             //   1
    std::uint8_t SRB_HaId;                               //   2: filled by the layer
    std::uint8_t SRB_Flags;                              //   3
    bytes::Le32 SRB_Hdr_Rsvd;                            //   4
    std::uint8_t SRB_Index;                              //   8
    std::uint8_t SRB_Target;                             //   9: filled by the layer
    std::uint8_t SRB_HasKernelAddress;                   //  10: filled by the layer
    std::uint8_t SRB_Rsvd1;                              //  11
    bytes::Le32 SRB_KernelHost;                          //  12
    bytes::Le32 SRB_KernelChannel;                       //  16
    bytes::Le32 SRB_KernelTarget;                        //  20
    bytes::Le32 SRB_KernelLun;                           //  24
    std::array<char, kNodeNameCapacity> SRB_DeviceNode;  //  28
    std::array<char, kGroupNameCapacity> SRB_NodeGroup;  //  60
};

template <typename Block>
constexpr bool IsWireBlock =
    std::is_standard_layout_v<Block>&& std::is_trivially_copyable_v<Block> && alignof(Block) == 1;

static_assert(sizeof(SRB_Header) == 8 && IsWireBlock<SRB_Header>);
static_assert(offsetof(SRB_Header, SRB_Cmd) == 0);
static_assert(offsetof(SRB_Header, SRB_Status) == 1);
static_assert(offsetof(SRB_Header, SRB_HaId) == 2);
static_assert(offsetof(SRB_Header, SRB_Flags) == 3);
static_assert(offsetof(SRB_Header, SRB_Hdr_Rsvd) == 4);

static_assert(sizeof(SRB_HAInquiry) == kSrbSize && IsWireBlock<SRB_HAInquiry>);
static_assert(offsetof(SRB_HAInquiry, SRB_Cmd) == 0);
static_assert(offsetof(SRB_HAInquiry, SRB_Status) == 1);
static_assert(offsetof(SRB_HAInquiry, SRB_HaId) == 2);
static_assert(offsetof(SRB_HAInquiry, SRB_Flags) == 3);
static_assert(offsetof(SRB_HAInquiry, SRB_Hdr_Rsvd) == 4);
static_assert(offsetof(SRB_HAInquiry, HA_Count) == 8);
static_assert(offsetof(SRB_HAInquiry, HA_SCSI_ID) == 9);
static_assert(offsetof(SRB_HAInquiry, HA_ManagerId) == 10);
static_assert(offsetof(SRB_HAInquiry, HA_Identifier) == 26);
static_assert(offsetof(SRB_HAInquiry, HA_Unique) == 42);
static_assert(offsetof(SRB_HAInquiry, HA_Rsvd1) == 58);
static_assert(offsetof(SRB_HAInquiry, HA_Rsvd2) == 60);

static_assert(sizeof(SRB_GDEVBlock) == kSrbSize && IsWireBlock<SRB_GDEVBlock>);
static_assert(offsetof(SRB_GDEVBlock, SRB_Cmd) == 0);
static_assert(offsetof(SRB_GDEVBlock, SRB_Status) == 1);
static_assert(offsetof(SRB_GDEVBlock, SRB_HaId) == 2);
static_assert(offsetof(SRB_GDEVBlock, SRB_Flags) == 3);
static_assert(offsetof(SRB_GDEVBlock, SRB_Hdr_Rsvd) == 4);
static_assert(offsetof(SRB_GDEVBlock, SRB_Target) == 8);
static_assert(offsetof(SRB_GDEVBlock, SRB_Lun) == 9);
static_assert(offsetof(SRB_GDEVBlock, SRB_DeviceType) == 10);
static_assert(offsetof(SRB_GDEVBlock, SRB_Rsvd1) == 11);
static_assert(offsetof(SRB_GDEVBlock, SRB_Rsvd2) == 12);

static_assert(sizeof(SRB_ExecSCSICmd) == kSrbSize && IsWireBlock<SRB_ExecSCSICmd>);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Cmd) == 0);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Status) == 1);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_HaId) == 2);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Flags) == 3);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Hdr_Rsvd) == 4);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Target) == 8);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Lun) == 9);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Rsvd1) == 10);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_BufLen) == 12);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_BufPointer) == 16);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_SenseLen) == 20);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_CDBLen) == 21);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_HaStat) == 22);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_TargStat) == 23);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_PostProc) == 24);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Attempts) == 28);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_HasTransferCount) == 29);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Rsvd3) == 30);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_TransferCount) == 32);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Rsvd2) == 36);
static_assert(offsetof(SRB_ExecSCSICmd, CDBByte) == 48);
static_assert(offsetof(SRB_ExecSCSICmd, SenseArea) == 64);

static_assert(sizeof(SRB_CdRomAddress) == kSrbSize && IsWireBlock<SRB_CdRomAddress>);
static_assert(offsetof(SRB_CdRomAddress, SRB_Status) == 1);
static_assert(offsetof(SRB_CdRomAddress, SRB_HaId) == 2);
static_assert(offsetof(SRB_CdRomAddress, SRB_Index) == 8);
static_assert(offsetof(SRB_CdRomAddress, SRB_Target) == 9);
static_assert(offsetof(SRB_CdRomAddress, SRB_HasKernelAddress) == 10);
static_assert(offsetof(SRB_CdRomAddress, SRB_KernelHost) == 12);
static_assert(offsetof(SRB_CdRomAddress, SRB_KernelChannel) == 16);
static_assert(offsetof(SRB_CdRomAddress, SRB_KernelTarget) == 20);
static_assert(offsetof(SRB_CdRomAddress, SRB_KernelLun) == 24);
static_assert(offsetof(SRB_CdRomAddress, SRB_DeviceNode) == 28);
static_assert(offsetof(SRB_CdRomAddress, SRB_NodeGroup) == 60);

// SRB_Status is the one byte that two threads touch: the layer's thread stores it last, after
// every other result byte (release); the caller's thread loads it before reading any of them
// (acquire). Nothing else reads or writes it.
template <typename Block>
[[nodiscard]] std::uint8_t LoadStatus(const Block& block) {
    static_assert(offsetof(Block, SRB_Status) == 1);
    // atomic_ref needs a non-const object even for a load; the load itself writes nothing.
    auto& status = const_cast<std::uint8_t&>(block.SRB_Status);  // NOLINT(*-const-cast)
    return std::atomic_ref<std::uint8_t>(status).load(std::memory_order_acquire);
}

template <typename Block>
void StoreStatus(Block& block, std::uint8_t status) {
    static_assert(offsetof(Block, SRB_Status) == 1);
    std::atomic_ref<std::uint8_t>(block.SRB_Status).store(status, std::memory_order_release);
}

}  // namespace aspi
