// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/sg_bus.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/standard_error.h"
#include "shim/clock.h"
#include "shim/command_worker.h"
#include "shim/linux/address_mapping.h"
#include "shim/linux/command_allow_list.h"
#include "shim/linux/open_drive_node.h"
#include "shim/linux/sg_result_mapping.h"
#include "shim/linux/sysfs_scan.h"
#include "text/escape.h"
#include "text/hex_byte.h"
#include "wire/srb.h"

namespace shim {
namespace {

// What the layer calls itself in HA_ManagerId.
constexpr const char* kManagerId = "ASPIshim";
// The id that the adapters themselves are given on their buses, as is usual for a host.
constexpr std::uint8_t kHostScsiId = 7;

std::string GroupName(gid_t gid) {
    std::array<char, 4096> buffer{};
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->gr_name;
    }
    return std::to_string(gid);
}

// The group that owns a node, none when it cannot be seen; "root" for group 0, also where the
// system has no name for it.
std::optional<std::string> OwningGroup(const std::string& node) {
    struct stat info {};
    if (stat(node.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_gid == 0 ? std::string("root") : GroupName(info.st_gid);
}

std::string PermissionLine(const std::string& node) {
    const std::string prefix = "ASPIshim: no permission to open " + text::EscapedForOutput(node);
    const std::optional<std::string> owner = OwningGroup(node);
    if (!owner || *owner == "root") {
        return prefix +
               ", which only root may open; give the drive's device nodes to a group of yours "
               "(a udev rule) or run as root\n";
    }
    const std::string& group = *owner;
    return prefix + "; add yourself to group " + group + ", which owns it (sudo usermod -aG " +
           group + " $USER), then log in again\n";
}

// A node the bus may open for a device, and what it must be.
struct DriveNode {
    std::string path;
    NodeKind kind;
};

// "2Ah", as the SCSI standards write an opcode.
std::string OpcodeText(const ScsiCommand& command) {
    if (command.cdb.empty()) {
        return "(no CDB)";
    }
    return text::HexByte(command.cdb[0]) + "h";
}

std::string RefusalLine(const ScsiCommand& command, const std::vector<DriveNode>& nodes) {
    std::string line = "ASPIshim: refused SCSI command " + OpcodeText(command) + " to ";
    line += nodes.empty() ? std::string("the device") : text::EscapedForOutput(nodes.front().path);
    line += " (adapter " + std::to_string(command.adapter) + ", target " +
            std::to_string(command.target) + ", LUN " + std::to_string(command.lun) +
            "): only read-only commands reach a real device\n";
    return line;
}

bool IsVanishedError(int error) {
    return error == ENOENT || error == ENXIO || error == ENODEV;
}

// An open node's descriptor, closed with the object.
class NodeDescriptor {
  public:
    explicit NodeDescriptor(int fd) : m_fd(fd) {}
    ~NodeDescriptor() { close(m_fd); }
    NodeDescriptor(const NodeDescriptor&) = delete;
    NodeDescriptor& operator=(const NodeDescriptor&) = delete;

    [[nodiscard]] int Fd() const { return m_fd; }

  private:
    int m_fd;
};

class SgBus final : public Backend {
  public:
    explicit SgBus(SgBusSettings settings) : m_settings(std::move(settings)) {}

    [[nodiscard]] bool Present() const override { return true; }

    // Every SupportInfo call scans sysfs afresh, so that each press sees the drives that are
    // there now, and the adapter count it gets and the inquiries that follow it in the same
    // press agree: they come from one scan.
    [[nodiscard]] std::uint32_t SupportInfo() override {
        std::lock_guard lock(m_mutex);
        Rescan();
        const std::size_t count = std::min<std::size_t>(m_adapters.size(), UINT8_MAX);
        return std::uint32_t{aspi::SS_COMP} << 8 | static_cast<std::uint32_t>(count);
    }

    AdapterAnswer InquireAdapter(std::uint8_t adapter) override {
        std::lock_guard lock(m_mutex);
        ScanOnce();
        AdapterAnswer answer;
        if (adapter >= m_adapters.size()) {
            answer.status = aspi::SS_INVALID_HA;
            return answer;
        }
        answer.status = aspi::SS_COMP;
        answer.adapterCount =
            static_cast<std::uint8_t>(std::min<std::size_t>(m_adapters.size(), UINT8_MAX));
        answer.scsiId = kHostScsiId;
        answer.managerId = kManagerId;
        answer.identifier = m_adapters[adapter].identifier;
        return answer;
    }

    DeviceAnswer DeviceType(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) override {
        std::lock_guard lock(m_mutex);
        ScanOnce();
        if (adapter >= m_adapters.size()) {
            return {aspi::SS_INVALID_HA, 0};
        }
        const MappedDevice* device = Find(adapter, target, lun);
        if (device == nullptr) {
            return {aspi::SS_NO_DEVICE, 0};
        }
        return {aspi::SS_COMP, device->device.deviceType};
    }

    [[nodiscard]] std::optional<CdRomEntry> CdRom(std::size_t index, bool withNodeGroup) override {
        std::lock_guard lock(m_mutex);
        ScanOnce();
        std::size_t seen = 0;
        for (std::size_t a = 0; a < m_adapters.size() && a <= UINT8_MAX; ++a) {
            for (const MappedDevice& mapped : m_adapters[a].devices) {
                if (mapped.device.deviceType == aspi::DTYPE_CDROM && seen++ == index) {
                    CdRomEntry entry{static_cast<std::uint8_t>(a), mapped.target, mapped.kernel};
                    const std::vector<DriveNode> nodes = NodesOf(mapped.device);
                    if (!nodes.empty()) {
                        entry.node = nodes.front().path;
                    }
                    if (!nodes.empty() && withNodeGroup) {
                        entry.nodeGroup = OwningGroup(nodes.front().path).value_or("");
                    }
                    for (const DriveNode& node : nodes) {
                        (node.kind == NodeKind::kGeneric ? entry.genericNode : entry.blockNode) =
                            node.path;
                    }
                    return entry;
                }
            }
        }
        return std::nullopt;
    }

    void StartCommand(const ScsiCommand& command, Completion done) override {
        std::vector<DriveNode> nodes;
        std::uint8_t refusal = aspi::SS_COMP;  // SS_COMP: not refused
        std::string refusalLine;
        std::uint64_t scan = 0;
        {
            std::lock_guard lock(m_mutex);
            ScanOnce();
            scan = m_scans;
            const MappedDevice* mapped = Find(command.adapter, command.target, command.lun);
            const ScannedDevice* device = mapped == nullptr ? nullptr : &mapped->device;
            if (command.adapter >= m_adapters.size()) {
                refusal = aspi::SS_INVALID_HA;
            } else if (device == nullptr) {
                refusal = aspi::SS_NO_DEVICE;
            } else {
                nodes = NodesOf(*device);
                if (!IsReadOnlyCommand(device->deviceType, command.cdb)) {
                    refusal = aspi::SS_INVALID_SRB;
                    refusalLine = RefusalLine(command, nodes);
                }
            }
        }
        auto run = [this, command, nodes = std::move(nodes), refusal, scan,
                    refusalLine = std::move(refusalLine), done = std::move(done)] {
            if (refusal != aspi::SS_COMP) {
                ReportRefusal(refusalLine);
                ScsiResult result;
                result.status = refusal;
                done(result);
                return;
            }
            done(ExecuteInTurn(command, nodes, scan));
        };
        // A caller that only waits is spared two thread switches and their system calls a
        // command, which on a slow machine cost as much as the command itself.
        if ((command.flags & aspi::SRB_RUN_IN_CALL) != 0) {
            run();
            return;
        }
        m_worker.Schedule(m_clock.Now(), std::move(run));
    }

  private:
    // The generic node takes any command; the block node is the way in when the sg driver is
    // not loaded.
    std::vector<DriveNode> NodesOf(const ScannedDevice& device) const {
        std::vector<DriveNode> nodes;
        for (const auto& [name, kind] : {std::pair{&device.genericNode, NodeKind::kGeneric},
                                         std::pair{&device.blockNode, NodeKind::kBlock}}) {
            if (!name->empty()) {
                nodes.push_back(DriveNode{m_settings.devRoot + "/" + *name, kind});
            }
        }
        return nodes;
    }

    void Rescan() {
        m_adapters = MapToAspi(ScanScsiDevices(m_settings.sysfsRoot));
        m_scanned = true;
        ++m_scans;
    }

    // For a caller that inquires without asking for the SupportWord first.
    void ScanOnce() {
        if (!m_scanned) {
            Rescan();
        }
    }

    // Every device is presented at LUN 0 of its ASPI target.
    const MappedDevice* Find(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) const {
        if (adapter >= m_adapters.size() || lun != 0) {
            return nullptr;
        }
        for (const MappedDevice& device : m_adapters[adapter].devices) {
            if (device.target == target) {
                return &device;
            }
        }
        return nullptr;
    }

    // A node opened since the scan `scan`, or opened now; null when it cannot be, with why in
    // `opened`. Runs under m_executeMutex, which guards m_openNodes.
    const NodeDescriptor* OpenNode(const DriveNode& node, std::uint64_t scan, OpenedNode& opened) {
        if (scan != m_openNodesScan) {
            m_openNodes.clear();
            m_openNodesScan = scan;
        }
        if (const auto found = m_openNodes.find(node.path); found != m_openNodes.end()) {
            return &found->second;
        }
        opened = OpenDriveNode(node.path, node.kind, m_settings.acceptNode);
        if (opened.fd < 0) {
            return nullptr;
        }
        return &m_openNodes.try_emplace(node.path, opened.fd).first->second;
    }

    // One command at a time, on the worker thread or the caller's.
    ScsiResult ExecuteInTurn(const ScsiCommand& command, const std::vector<DriveNode>& nodes,
                             std::uint64_t scan) {
        const std::lock_guard lock(m_executeMutex);
        return Execute(command, nodes, scan);
    }

    ScsiResult Execute(const ScsiCommand& command, const std::vector<DriveNode>& nodes,
                       std::uint64_t scan) {
        std::optional<std::string> refusedNode;
        bool allVanished = true;
        for (const DriveNode& drive : nodes) {
            const std::string& node = drive.path;
            OpenedNode opened;
            const NodeDescriptor* descriptor = OpenNode(drive, scan, opened);
            if (!opened.wrongKind.empty()) {
                ReportWrongKind(node, opened.wrongKind);
            }
            if (descriptor != nullptr) {
                int ioError = 0;
                const SgIoFunction recording = [this, &ioError](int fd, const SgIoRequest& request,
                                                                SgIoReply& reply) {
                    ioError = m_settings.io(fd, request, reply);
                    return ioError;
                };
                ScsiResult result = RunSgCommand(descriptor->Fd(), command, recording);
                if (IsVanishedError(ioError)) {
                    // The device behind it went: the next command opens whatever is there.
                    m_openNodes.erase(node);
                }
                if (IsPermissionError(ioError)) {
                    ReportKernelRefusal(command, node, ioError);
                }
                return result;
            }
            if (IsPermissionError(opened.error) && !refusedNode) {
                refusedNode = node;
            }
            allVanished = allVanished && IsVanishedError(opened.error);
        }
        if (refusedNode) {
            ReportPermission(*refusedNode);
            return NoPermissionResult();
        }
        if (allVanished && !nodes.empty()) {
            // Gone since the last scan: the next press will not see it.
            ScsiResult result;
            result.status = aspi::SS_NO_DEVICE;
            return result;
        }
        return UnreachedResult();
    }

    // The library keeps one backend per process, so this is one line per process.
    void ReportPermission(const std::string& node) {
        if (m_permissionReported.exchange(true)) {
            return;
        }
        Report(PermissionLine(node));
    }

    void ReportKernelRefusal(const ScsiCommand& command, const std::string& node, int error) {
        if (m_kernelRefusalReported.exchange(true)) {
            return;
        }
        Report("ASPIshim: the kernel refused SCSI command " + OpcodeText(command) + " to " +
               text::EscapedForOutput(node) + ": " +
               (error == EPERM ? "EPERM (operation not permitted)" : "EACCES (permission denied)") +
               "\n");
    }

    // A node that is no drive's is a fault of the system, not of the drive: one line a process.
    void ReportWrongKind(const std::string& node, const std::string& what) {
        if (m_wrongKindReported.exchange(true)) {
            return;
        }
        Report("ASPIshim: not opening " + text::EscapedForOutput(node + ": " + what) + "\n");
    }

    // One line per process as well.
    void ReportRefusal(const std::string& line) {
        if (line.empty() || m_refusalReported.exchange(true)) {
            return;
        }
        Report(line);
    }

    // A line in one piece, which an unbuffered stream writes whole.
    void Report(const std::string& line) const {
        if (m_settings.errors) {
            m_settings.errors() << line << std::flush;
        }
    }

    const SgBusSettings m_settings;
    std::mutex m_mutex;
    std::vector<MappedAdapter> m_adapters;
    bool m_scanned = false;
    std::uint64_t m_scans = 0;  // under m_mutex
    std::atomic<bool> m_permissionReported = false;
    std::atomic<bool> m_refusalReported = false;
    std::atomic<bool> m_kernelRefusalReported = false;
    std::atomic<bool> m_wrongKindReported = false;
    // One thread of the library runs the commands one after another, each as soon as it comes:
    // the program talks to one drive and waits for each command before it sends the next. A
    // command run in the call takes its turn on the caller's thread instead.
    SteadyClock m_clock;
    std::mutex m_executeMutex;
    // The nodes opened since the scan m_openNodesScan, kept open for the commands after:
    // opening and checking a node is four system calls, which a slow machine would pay for
    // every command. A new scan lets them go, so each press opens what is there now.
    std::map<std::string, NodeDescriptor> m_openNodes;  // under m_executeMutex
    std::uint64_t m_openNodesScan = 0;                  // under m_executeMutex
    // Last member: destroyed first, so that the task it lets finish still finds the rest.
    CommandWorker m_worker{m_clock};
};

}  // namespace

std::unique_ptr<Backend> MakeSgBus(SgBusSettings settings) {
    return std::make_unique<SgBus>(std::move(settings));
}

std::unique_ptr<Backend> MakeSgBackend() {
    return MakeSgBus(SgBusSettings{"/sys", "/dev", IssueSgIo, platform::StandardError});
}

}  // namespace shim
