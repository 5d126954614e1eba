// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "shim/linux/open_drive_node.h"
#include "shim/linux/sg_bus.h"
#include "shim/linux/sg_result_mapping.h"
#include "tests/support/fake_sysfs.h"
#include "wire/srb.h"

namespace {

using shim::Backend;
using shim::ScsiCommand;
using shim::ScsiResult;
using shim::SgIoReply;
using shim::SgIoRequest;

// The allocation length 56h is 86, the size of m_reply.
constexpr std::array<std::uint8_t, 6> kInquiry = {0x12, 0, 0, 0, 0x56, 0};
// The limit on the wait in Execute, so that a command that never completes shows up as a failed
// expectation.
constexpr auto kPatience = std::chrono::seconds(10);

// What the completion callback was given, with the thread it ran on, which tells a command run by
// the bus from one run in the call.
struct Completed {
    ScsiResult result;
    std::thread::id thread;
};

// The device nodes the bus opens are plain files here, which the bus accepts only because the
// test says so; the fake SG_IO records which node each command reached and answers with one
// device byte.
class SgBusTest : public ::testing::Test {
  protected:
    // The directory must exist before AddNode writes into it. It lies under the fake sysfs root,
    // so one temporary tree holds both.
    SgBusTest() {
        m_devRoot = m_sysfs.Root() / "dev";
        std::filesystem::create_directories(m_devRoot);
    }

    // Stands in for the real node check, which would refuse the plain files these tests put in
    // place of devices.
    static bool AcceptPlainFiles(mode_t mode, dev_t, shim::NodeKind) { return S_ISREG(mode); }

    void AddNode(const std::string& name) {
        testing_support::FakeSysfs::Write(m_devRoot / name, "");
    }

    // The settings refer back to this fixture through their callbacks, so a bus must not outlive
    // it; the tests keep theirs in a local variable. The node check is taken from m_acceptNode at
    // this moment, so a test that wants another one sets it before calling this. m_ioError, by
    // contrast, is read afresh at each command.
    std::unique_ptr<Backend> MakeBus() {
        shim::SgBusSettings settings;
        settings.sysfsRoot = m_sysfs.Root();
        settings.devRoot = m_devRoot;
        settings.errors = [this]() -> std::ostream& { return m_errors; };
        settings.acceptNode = m_acceptNode;
        settings.io = [this](int fd, const SgIoRequest& request, SgIoReply&) {
            // The descriptor is all the callback gets, so the name comes from the kernel's link
            // for it. For a file removed since it was opened Linux adds " (deleted)" to the link,
            // which OpensANodeOnceAScan relies on.
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            // The callback may run on the bus's thread while the test's thread reads the same
            // records.
            std::lock_guard lock(m_mutex);
            m_reached.push_back(std::filesystem::read_symlink(link).filename().string());
            m_openFlags.push_back({fcntl(fd, F_GETFL), fcntl(fd, F_GETFD)});
            // The node is recorded before the error is answered, so failed commands appear in
            // m_reached as well.
            if (m_ioError != 0) {
                return m_ioError;
            }
            // A command without a data area must not have its first byte written.
            if (!request.data.empty()) {
                request.data[0] = 0x80;
            }
            return 0;
        };
        return shim::MakeSgBus(std::move(settings));
    }

    // Runs one command to its end and returns what the callback got. Waiting here is needed: the
    // promise is a local that the callback refers to, and m_reply is shared by all commands of a
    // test. With SRB_RUN_IN_CALL in the flags the future is ready before the wait begins.
    Completed Execute(Backend& bus, std::uint8_t adapter, std::uint8_t target,
                      std::uint8_t flags = aspi::SRB_DIR_IN,
                      std::span<const std::uint8_t> cdb = kInquiry) {
        ScsiCommand command;
        command.adapter = adapter;
        command.target = target;
        command.flags = flags;
        command.cdb = cdb;
        command.reply = m_reply;
        command.senseLength = aspi::SENSE_LEN;
        std::promise<Completed> promise;
        std::future<Completed> future = promise.get_future();
        bus.StartCommand(command, [&promise](const ScsiResult& result) {
            // The thread is read inside the callback, since that is where the bus's choice of
            // thread can be seen.
            promise.set_value({result, std::this_thread::get_id()});
        });
        EXPECT_EQ(future.wait_for(kPatience), std::future_status::ready);
        return future.get();
    }

    // Returns a copy, so the caller can compare it after the lock is released.
    std::vector<std::string> Reached() {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }

    // Owns the temporary tree. The constructor derives m_devRoot from its root.
    testing_support::FakeSysfs m_sysfs;
    std::filesystem::path m_devRoot;
    std::ostringstream m_errors;
    // Starts as zeros, so a test can tell by the 80h in byte 0 that data came back, or by all
    // zeros that none did.
    std::array<std::uint8_t, 86> m_reply{};
    // Guards m_reached, m_openFlags and m_ioError, which the fake SG_IO uses on whichever thread
    // runs the command.
    std::mutex m_mutex;
    std::vector<std::string> m_reached;
    std::vector<std::pair<int, int>> m_openFlags;  // the status and descriptor flags of each
    int m_ioError = 0;                             // what the fake SG_IO answers, 0 for success
    shim::NodeCheck m_acceptNode = AcceptPlainFiles;
};

// The scan turns the kernel's host numbers into consecutive adapter numbers: hosts 0 and 4 become
// adapters 0 and 1. The questions that follow are answered from that scan with no command sent to
// a device.
TEST_F(SgBusTest, AnswersInquiriesFromTheScan) {
    m_sysfs.AddDevice("0:0:0:0", "0\n", "sg0", "sda");
    m_sysfs.AddDevice("0:0:3:0", "5\n", "sg3", "sr0");
    m_sysfs.AddDevice("4:0:0:1", "5\n", "sg4", "sr1");
    m_sysfs.SetProcName(0, "a_host_driver_name_longer_than_16\n");
    const std::unique_ptr<Backend> bus = MakeBus();

    EXPECT_TRUE(bus->Present());
    // The low byte is the number of adapters, here 2; with one host the tests below expect 0101h.
    EXPECT_EQ(bus->SupportInfo(), 0x0102u);

    const shim::AdapterAnswer first = bus->InquireAdapter(0);
    EXPECT_EQ(first.status, aspi::SS_COMP);
    EXPECT_EQ(first.adapterCount, 2);
    EXPECT_EQ(first.scsiId, 7);
    EXPECT_EQ(first.managerId, "ASPIshim");
    EXPECT_EQ(first.identifier, "a_host_driver_name_longer_than_16") << "the dispatch cuts it";
    // Only host 0 was given a driver name, so the adapter made from host 4 has an empty one.
    EXPECT_EQ(bus->InquireAdapter(1).identifier, "");
    EXPECT_EQ(bus->InquireAdapter(2).status, aspi::SS_INVALID_HA);

    struct Case {
        const char* name;
        std::uint8_t adapter;
        std::uint8_t target;
        std::uint8_t lun;
        std::uint8_t status;
        std::uint8_t type;
    };
    const Case cases[] = {
        {"disk", 0, 0, 0, aspi::SS_COMP, 0},
        {"CD-ROM", 0, 3, 0, aspi::SS_COMP, aspi::DTYPE_CDROM},
        {"empty target", 0, 1, 0, aspi::SS_NO_DEVICE, 0},
        {"kernel LUN 1, presented at LUN 0 of the lowest free target", 1, 0, 0, aspi::SS_COMP,
         aspi::DTYPE_CDROM},
        {"no device at any LUN but 0", 1, 0, 1, aspi::SS_NO_DEVICE, 0},
        {"no such adapter", 2, 0, 0, aspi::SS_INVALID_HA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kernel address 4:0:0:1 has LUN 1, yet it answers at adapter 1, target 0, LUN 0. Asking
        // for LUN 1 there finds nothing, so a caller that looks at LUN 0 alone still sees the
        // device.
        const shim::DeviceAnswer answer = bus->DeviceType(c.adapter, c.target, c.lun);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.deviceType, c.type);
    }

    // The CD-ROM devices with both their addresses, for the trace; none past the last.
    const auto firstCdRom = bus->CdRom(0, true);
    // Both are dereferenced below, so the test has to stop here if either is missing.
    ASSERT_TRUE(firstCdRom && firstCdRom->kernel);
    EXPECT_EQ(std::tuple(firstCdRom->adapter, firstCdRom->target, firstCdRom->kernel->host,
                         firstCdRom->kernel->target, firstCdRom->kernel->lun),
              std::tuple(std::uint8_t{0}, std::uint8_t{3}, 0u, 3u, 0u));
    // The node it opens first, for the words of a permission refusal: the generic one, whether
    // or not it is there to be seen.
    EXPECT_EQ(firstCdRom->node, (m_devRoot / "sg3").string());
    // The file for sg3 does not exist yet, so there is no group to name although the path is known
    // from the scan.
    EXPECT_EQ(firstCdRom->nodeGroup, "");
    AddNode("sg3");
    // A file made by the test normally belongs to the process's effective group, so that group's
    // name is the expected answer.
    const std::string ownGroup = getegid() == 0 ? "root" : getgrgid(getegid())->gr_name;
    // No scan happened since the node was added, so the group is looked up when CdRom is asked and
    // not kept from the scan.
    EXPECT_EQ(bus->CdRom(0, true)->nodeGroup, ownGroup);
    // Asked for the addresses only, it looks up no group.
    EXPECT_EQ(bus->CdRom(0, false)->node, (m_devRoot / "sg3").string());
    EXPECT_EQ(bus->CdRom(0, false)->nodeGroup, "");
    // Both nodes, by which a user names the drive.
    EXPECT_EQ(firstCdRom->genericNode, (m_devRoot / "sg3").string());
    EXPECT_EQ(firstCdRom->blockNode, (m_devRoot / "sr0").string());
    const auto second = bus->CdRom(1, true);
    ASSERT_TRUE(second && second->kernel);
    // Here the two addresses differ: the caller uses adapter 1, target 0, while the kernel knows
    // the drive as host 4, target 0, LUN 1.
    EXPECT_EQ(std::tuple(second->adapter, second->target, second->kernel->host,
                         second->kernel->target, second->kernel->lun),
              std::tuple(std::uint8_t{1}, std::uint8_t{0}, 4u, 0u, 1u));
    EXPECT_FALSE(bus->CdRom(2, true));
}

// Answers come from the last scan, and SupportInfo is what renews it. Adapter numbers can shift
// then: once host 0 is gone, host 1 moves from adapter 1 to adapter 0, so an address is good for
// one scan only.
TEST_F(SgBusTest, SeesDevicesThatCameOrWentAtTheNextSupportInfo) {
    m_sysfs.AddDevice("0:0:0:0", "0\n", "sg0");
    const std::unique_ptr<Backend> bus = MakeBus();
    EXPECT_EQ(bus->SupportInfo(), 0x0101u);

    m_sysfs.AddDevice("1:0:2:0", "5\n", "sg1");
    // The new host is already in sysfs but the old scan still holds, so adapter 1 is unknown until
    // the next SupportInfo.
    EXPECT_EQ(bus->InquireAdapter(1).status, aspi::SS_INVALID_HA) << "one press, one scan";
    EXPECT_EQ(bus->SupportInfo(), 0x0102u);
    EXPECT_EQ(bus->DeviceType(1, 2, 0).deviceType, aspi::DTYPE_CDROM);

    m_sysfs.RemoveDevice("0:0:0:0");
    EXPECT_EQ(bus->SupportInfo(), 0x0101u);
    // This is the device that answered at adapter 1 a moment ago, with its target number
    // unchanged.
    EXPECT_EQ(bus->DeviceType(0, 2, 0).deviceType, aspi::DTYPE_CDROM);
}

TEST_F(SgBusTest, ScansOnceForACallerThatNeverAsksForTheSupportWord) {
    m_sysfs.AddDevice("0:0:3:0", "5\n", "sg0");
    const std::unique_ptr<Backend> bus = MakeBus();
    // No SupportInfo came before, so this first question has to bring about the scan itself.
    EXPECT_EQ(bus->InquireAdapter(0).status, aspi::SS_COMP);
    EXPECT_EQ(bus->DeviceType(0, 3, 0).deviceType, aspi::DTYPE_CDROM);
}

// The three targets cover the choice of node. Target 0 has both nodes and takes sg3. Target 1 has
// no generic node in sysfs and takes sr1. Target 2 has sg5 in sysfs but no file for it, so the bus
// falls back to sr2.
TEST_F(SgBusTest, RunsCommandsOnItsOwnThreadThroughTheGenericNodeFirst) {
    m_sysfs.AddDevice("0:0:0:0", "5\n", "sg3", "sr0");
    m_sysfs.AddDevice("0:0:1:0", "5\n", "", "sr1");
    m_sysfs.AddDevice("0:0:2:0", "5\n", "sg5", "sr2");
    AddNode("sg3");
    AddNode("sr0");
    AddNode("sr1");
    AddNode("sr2");  // sg5 is not there: no sg node for it in /dev
    const std::unique_ptr<Backend> bus = MakeBus();
    // Called for the scan it makes; the nodes are in place by now and the answer does not matter
    // here.
    static_cast<void>(bus->SupportInfo());

    for (std::uint8_t target = 0; target < 3; ++target) {
        const Completed done = Execute(*bus, 0, target);
        EXPECT_EQ(done.result.status, aspi::SS_COMP);
        EXPECT_NE(done.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(Reached(), (std::vector<std::string>{"sg3", "sr1", "sr2"}));
    EXPECT_EQ(m_reply[0], 0x80);
    // Falling back to the block node is normal and must not be reported as an error.
    EXPECT_EQ(m_errors.str(), "");
}

// A caller that only waits has its command run in the call: done before StartCommand returns,
// on the caller's thread, through the same node as a command run on the bus's thread.
TEST_F(SgBusTest, RunsACommandInTheCallWhenTheCallerOnlyWaits) {
    m_sysfs.AddDevice("0:0:0:0", "5\n", "sg0");
    AddNode("sg0");
    const std::unique_ptr<Backend> bus = MakeBus();
    static_cast<void>(bus->SupportInfo());
    const Completed onItsThread = Execute(*bus, 0, 0);
    // The same command as before but for the added flag, so the thread is the one thing that
    // should differ.
    const Completed inTheCall = Execute(*bus, 0, 0, aspi::SRB_DIR_IN | aspi::SRB_RUN_IN_CALL);
    EXPECT_NE(onItsThread.thread, std::this_thread::get_id());
    EXPECT_EQ(inTheCall.thread, std::this_thread::get_id());
    EXPECT_EQ(inTheCall.result.status, aspi::SS_COMP);
    // Both ways end in the same SG_IO callback, so the second command leaves a record like the
    // first.
    EXPECT_EQ(Reached(), (std::vector<std::string>{"sg0", "sg0"}));
}

// A node is opened once a scan: the commands of one press share its descriptor, and the next
// scan opens what is at the path then.
TEST_F(SgBusTest, OpensANodeOnceAScan) {
    m_sysfs.AddDevice("0:0:0:0", "5\n", "sg0");
    AddNode("sg0");
    const std::unique_ptr<Backend> bus = MakeBus();
    static_cast<void>(bus->SupportInfo());
    EXPECT_EQ(Execute(*bus, 0, 0).result.status, aspi::SS_COMP);
    // Another file at the path now: the press goes on with the node it opened.
    std::filesystem::remove(m_devRoot / "sg0");
    // The path now leads to a new file, while a descriptor opened earlier still refers to the
    // removed one.
    AddNode("sg0");
    EXPECT_EQ(Execute(*bus, 0, 0).result.status, aspi::SS_COMP);
    // The new scan gives up the old descriptor, so the next command opens the path again.
    static_cast<void>(bus->SupportInfo());
    EXPECT_EQ(Execute(*bus, 0, 0).result.status, aspi::SS_COMP);
    // The middle entry is the proof of sharing: " (deleted)" can only come from a descriptor
    // opened before the file was removed. The plain name after it shows that the third command
    // reached the new file.
    EXPECT_EQ(Reached(), (std::vector<std::string>{"sg0", "sg0 (deleted)", "sg0"}));
}

// A node whose device went is opened afresh by the next command.
TEST_F(SgBusTest, ANodeWhoseDeviceWentIsOpenedAgain) {
    m_sysfs.AddDevice("0:0:0:0", "5\n", "sg0");
    AddNode("sg0");
    const std::unique_ptr<Backend> bus = MakeBus();
    static_cast<void>(bus->SupportInfo());
    // ENODEV from SG_IO is the sign that the device behind the open descriptor is gone.
    m_ioError = ENODEV;
    EXPECT_NE(Execute(*bus, 0, 0).result.status, aspi::SS_COMP);
    std::filesystem::remove(m_devRoot / "sg0");
    AddNode("sg0");
    // From here SG_IO succeeds, so the next status depends on whether the bus can still reach a
    // node.
    m_ioError = 0;
    EXPECT_EQ(Execute(*bus, 0, 0).result.status, aspi::SS_COMP);
    // No SupportInfo came between the two commands. Had the old descriptor been kept, the second
    // entry would read "sg0 (deleted)".
    EXPECT_EQ(Reached(), (std::vector<std::string>{"sg0", "sg0"}));
}

// Read-only is all a data-in command needs. Without O_NONBLOCK the sr node of an empty tray
// does not open at all, and without the sg driver it is the only node a drive has.
TEST_F(SgBusTest, OpensNodesReadOnlyAndWithoutWaitingForAMedium) {
    m_sysfs.AddDevice("0:0:0:0", "5\n", "sg0", "sr0");
    m_sysfs.AddDevice("0:0:1:0", "5\n", "", "sr1");
    AddNode("sg0");
    AddNode("sr1");
    const std::unique_ptr<Backend> bus = MakeBus();
    // The commands come without a SupportInfo first, so the first of them also has to bring about
    // the scan. Target 0 goes through its generic node, target 1 through its block node.
    for (std::uint8_t target = 0; target < 2; ++target) {
        EXPECT_EQ(Execute(*bus, 0, target).result.status, aspi::SS_COMP);
    }
    std::lock_guard lock(m_mutex);
    // Stops the test unless both kinds of node were reached, since the loop below would pass
    // without checking anything if no flags had been recorded.
    ASSERT_EQ(m_reached, (std::vector<std::string>{"sg0", "sr1"}));
    for (const auto& [status, descriptor] : m_openFlags) {
        // O_RDONLY is zero and has no bit to test, so the access mode is masked out and compared.
        EXPECT_EQ(status & O_ACCMODE, O_RDONLY);
        EXPECT_NE(status & O_NONBLOCK, 0);
        // Keeps the descriptor from being inherited by a program that the process starts with
        // exec.
        EXPECT_NE(descriptor & FD_CLOEXEC, 0);
    }
}

// A refusal is delivered like a result, through the callback and on the bus's thread, so a caller
// needs one way of waiting for both. No refused command gets as far as SG_IO.
TEST_F(SgBusTest, RefusesOnItsOwnThreadWhatItCannotServe) {
    m_sysfs.AddDevice("0:0:0:0", "5\n", "sg0");
    m_sysfs.AddDevice("0:0:1:0", "5\n", "sg1");
    AddNode("sg0");  // sg1 vanished from /dev after the scan
    const std::unique_ptr<Backend> bus = MakeBus();
    static_cast<void>(bus->SupportInfo());

    struct Case {
        const char* name;
        std::uint8_t adapter;
        std::uint8_t target;
        std::uint8_t flags;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"no such adapter", 1, 0, aspi::SRB_DIR_IN, aspi::SS_INVALID_HA},
        {"no such device", 0, 2, aspi::SRB_DIR_IN, aspi::SS_NO_DEVICE},
        {"node gone since the scan", 0, 1, aspi::SRB_DIR_IN, aspi::SS_NO_DEVICE},
        {"data out", 0, 0, aspi::SRB_DIR_OUT, aspi::SS_INVALID_SRB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Completed done = Execute(*bus, c.adapter, c.target, c.flags);
        EXPECT_EQ(done.result.status, c.status);
        EXPECT_NE(done.thread, std::this_thread::get_id());
    }
    // Data out is refused even though sg0 exists and could be opened; the direction alone decides
    // it.
    EXPECT_TRUE(Reached().empty());
    // A refused command must leave the caller's reply area as it was.
    EXPECT_EQ(m_reply, (std::array<std::uint8_t, 86>{}));
}

// Whether a command may pass depends on the opcode and on the type of the device. WRITE(10) and
// FORMAT UNIT are stopped, while 42h is stopped for the disk and let through to the CD-ROM. All of
// them claim SRB_DIR_IN, so the direction check does not do the work here.
TEST_F(SgBusTest, HandsNoWritingCommandToTheKernelAndNamesTheFirstRefusal) {
    m_sysfs.AddDevice("0:0:0:0", "0\n", "sg0", "sda");
    m_sysfs.AddDevice("0:0:3:0", "5\n", "sg3", "sr0");
    AddNode("sg0");
    AddNode("sg3");
    const std::unique_ptr<Backend> bus = MakeBus();
    static_cast<void>(bus->SupportInfo());

    const std::array<std::uint8_t, 10> write10 = {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    const std::array<std::uint8_t, 6> formatUnit = {0x04, 0, 0, 0, 0, 0};
    const std::array<std::uint8_t, 10> unmap = {0x42, 0, 0, 0, 0, 0, 0, 0, 24, 0};
    // Has the same opcode as unmap above, so the bus has to know the device type from its scan to
    // tell them apart.
    const std::array<std::uint8_t, 10> readSubChannel = {0x42, 0, 0x40, 1, 0, 0, 0, 0, 16, 0};
    struct Case {
        const char* name;
        std::uint8_t target;
        std::span<const std::uint8_t> cdb;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"WRITE(10) to the disk", 0, write10, aspi::SS_INVALID_SRB},
        {"FORMAT UNIT to the CD", 3, formatUnit, aspi::SS_INVALID_SRB},
        {"42h to the disk is UNMAP", 0, unmap, aspi::SS_INVALID_SRB},
        {"42h to the CD is READ SUB-CHANNEL", 3, readSubChannel, aspi::SS_COMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Completed done = Execute(*bus, 0, c.target, aspi::SRB_DIR_IN, c.cdb);
        EXPECT_EQ(done.result.status, c.status);
        // The refusal is told by the status; the host adapter status stays at OK since nothing
        // went wrong on the bus.
        EXPECT_EQ(done.result.haStat, aspi::HASTAT_OK);
    }
    // Of the four commands only READ SUB-CHANNEL reached the fake SG_IO.
    EXPECT_EQ(Reached(), (std::vector<std::string>{"sg3"}));
    // Three commands were refused, and the line names the first, WRITE(10) to the disk.
    EXPECT_EQ(m_errors.str(),
              "ASPIshim: refused SCSI command 2Ah to " + (m_devRoot / "sg0").string() +
                  " (adapter 0, target 0, LUN 0): only read-only commands reach a real device\n")
        << "one line, for the first refusal only";
}

// Here the command passes the bus's own check and is refused by SG_IO with EPERM. Both tries must
// report the same host status, but the message is written for the first one only.
TEST_F(SgBusTest, AKernelRefusalIsAPermissionFaultNamedOnce) {
    m_sysfs.AddDevice("0:0:3:0", "5\n", "sg3", "sr0");
    AddNode("sg3");
    const std::unique_ptr<Backend> bus = MakeBus();
    static_cast<void>(bus->SupportInfo());
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock because the fake SG_IO reads it on the bus's thread.
        m_ioError = EPERM;
    }
    for (int press = 0; press < 2; ++press) {
        const Completed done = Execute(*bus, 0, 3);
        EXPECT_EQ(done.result.status, aspi::SS_ERR);
        EXPECT_EQ(done.result.haStat, shim::kHaStatKernelRefused);
    }
    // The message names the opcode, 12h for INQUIRY, and the node that was used, so a user can see
    // which permission to look at.
    EXPECT_EQ(m_errors.str(), "ASPIshim: the kernel refused SCSI command 12h to " +
                                  (m_devRoot / "sg3").string() +
                                  ": EPERM (operation not permitted)\n");
}

// What the bus opens must be the drive's node: checked on what is at the path, before any open.
TEST(DriveNode, OnlyTheSgCharacterDeviceOrAScsiCdRomOrDiskBlockDevice) {
    struct Case {
        const char* name;
        mode_t mode;
        dev_t rdev;
        shim::NodeKind kind;
        bool accepted;
    };
    using shim::NodeKind;
    // The file type and the major number must both fit the kind asked for. Linux gives sg the
    // character major 21, and sr and sd the block majors 11 and 8. One sd major covers 16 disks,
    // so sdq, the seventeenth, is on major 65 and has to be accepted too.
    const Case cases[] = {
        {"sg3", S_IFCHR | 0660, makedev(21, 3), NodeKind::kGeneric, true},
        {"a character device of another driver (a tape)", S_IFCHR | 0660, makedev(9, 0),
         NodeKind::kGeneric, false},
        {"a block device where sg's node belongs", S_IFBLK | 0660, makedev(21, 3),
         NodeKind::kGeneric, false},
        {"sr0", S_IFBLK | 0660, makedev(11, 0), NodeKind::kBlock, true},
        {"sda", S_IFBLK | 0660, makedev(8, 0), NodeKind::kBlock, true},
        {"sdq", S_IFBLK | 0660, makedev(65, 0), NodeKind::kBlock, true},
        {"a loop device", S_IFBLK | 0660, makedev(7, 0), NodeKind::kBlock, false},
        {"a character device of sr's major", S_IFCHR | 0660, makedev(11, 0), NodeKind::kBlock,
         false},
        {"a regular file", S_IFREG | 0644, 0, NodeKind::kGeneric, false},
        {"a FIFO", S_IFIFO | 0644, 0, NodeKind::kBlock, false},
        {"a symbolic link", S_IFLNK | 0777, 0, NodeKind::kGeneric, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function decides from the numbers alone, so no device or file is needed for these
        // cases.
        EXPECT_EQ(shim::IsDriveNode(c.mode, c.rdev, c.kind), c.accepted);
    }
}

// Where the check's callback renames another file over the node it was shown, the open finds
// that other file.
std::filesystem::path g_checkedNode;
// Empty means that no swap takes place. These are globals because AcceptAndSwap is a plain
// function with no state of its own.
std::filesystem::path g_swappedIn;

// Being called between the check and the open, this can change the path at exactly the moment the
// test is about.
bool AcceptAndSwap(mode_t mode, dev_t, shim::NodeKind) {
    if (!g_swappedIn.empty()) {
        // A rename puts the other file at the path in one step, so the open that follows succeeds
        // but finds a different file.
        std::filesystem::rename(g_swappedIn, g_checkedNode);
    }
    // Accepts the node in both cases, so a refusal can only come from noticing the swap.
    return S_ISREG(mode);
}

// The descriptor is of the node that was checked, or it is closed unused.
TEST(DriveNode, ANodeSwappedAfterItsCheckIsNotUsed) {
    // The same steps run with and without the swap. The case without it shows that the refusal in
    // the other is not caused by the set-up.
    const struct {
        const char* name;
        bool swapped;
    } cases[] = {{"the node checked", false}, {"another node swapped in after the check", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FakeSysfs files;
        g_checkedNode = files.Root() / "sg3";
        testing_support::FakeSysfs::Write(g_checkedNode, "");
        const std::filesystem::path other = files.Root() / "other";
        testing_support::FakeSysfs::Write(other, "");
        g_swappedIn = c.swapped ? other : std::filesystem::path();
        const shim::OpenedNode opened =
            shim::OpenDriveNode(g_checkedNode.string(), shim::NodeKind::kGeneric, AcceptAndSwap);
        // An opened descriptor belongs to the caller, who has to close it.
        if (opened.fd >= 0) {
            close(opened.fd);
        }
        EXPECT_EQ(opened.fd >= 0, !c.swapped);
        // A swapped node is reported as ENODEV, as if the device had gone, and wrongKind gives the
        // words for it.
        EXPECT_EQ(opened.error, c.swapped ? ENODEV : 0);
        EXPECT_EQ(opened.wrongKind, c.swapped ? "replaced while it was opened" : "");
    }
    // Otherwise a later call of AcceptAndSwap would try to rename a file from a finished test.
    g_swappedIn.clear();
}

// A file, a FIFO or a link in a node's place is never opened (a FIFO's open could block, a
// link could lead anywhere): the device counts as gone, and one line names the first.
TEST_F(SgBusTest, NeverOpensANodeThatIsNoDrivesNode) {
    // Puts the real check in place of the one for plain files. It must come before MakeBus, which
    // hands the check to the bus.
    m_acceptNode = shim::IsDriveNode;
    m_sysfs.AddDevice("0:0:0:0", "5\n", "sg0", "sr0");
    m_sysfs.AddDevice("0:0:1:0", "5\n", "sg1");
    AddNode("sg0");
    // Takes the place of the block node, so target 0 has no acceptable node to fall back to.
    ASSERT_EQ(mkfifo((m_devRoot / "sr0").c_str(), 0600), 0);
    AddNode("target");
    std::filesystem::create_symlink(m_devRoot / "target", m_devRoot / "sg1");
    const std::unique_ptr<Backend> bus = MakeBus();
    static_cast<void>(bus->SupportInfo());

    // Target 0 fails on a regular file and then a FIFO, target 1 on a symbolic link whose own type
    // counts, not that of the file it leads to.
    for (std::uint8_t target = 0; target < 2; ++target) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Execute(*bus, 0, target).result.status, aspi::SS_NO_DEVICE);
    }
    EXPECT_TRUE(Reached().empty());
    // Three nodes are unacceptable, but only sg0, the first one looked at, is named.
    EXPECT_EQ(m_errors.str(), "ASPIshim: not opening " + (m_devRoot / "sg0").string() +
                                  ": a regular file, not the sg driver's character device\n");
}

}  // namespace
