// SPDX-License-Identifier: GPL-3.0-or-later
// Presses of Command1, from the click to the last text box written and the window painted (the
// click handler runs the whole sequence and returns right after Text9; the paint follows), through
// the layer library, on four buses: the demo bus with every drive's latency at zero and as
// shipped (2 ms a command), a large disc (99 tracks, 255 CD-TEXT packs) and a large bus (255
// adapters of 8 devices, the drive the very last), the last two at latency zero. The first press
// of a process (the layer loaded, its bus file read) is measured apart from the later ones, in
// processes of their own. Beside them two floors: the same presses, painted alike, on an
// in-process layer that replays within the call exactly the replies the demo bus gave (what the
// sequence and the window cost on their own), and the read sequence alone on the demo bus at
// latency zero, with no window and no Qt (what the sequence and the layer cost on their own).
//   press_bench SAMPLES_DIR
//   press_bench --presses N BUS_FILE   (one process: its peak-memory growth, then N press times)
#include <QApplication>
#include <QPushButton>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/form1.h"
#include "app/read_sequence.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"
#include "bench/bench_stats.h"
#include "platform/os_version.h"
#include "wire/block_fields.h"
#include "wire/msf.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kProcesses = 15;
constexpr int kPressesPerProcess = 40;
constexpr int kWarmUpPresses = 5;
constexpr int kInProcessPresses = 200;
constexpr std::size_t kTitleLength = 28;

void Write(const fs::path& path, const json& document) {
    std::ofstream(path, std::ios::trunc) << document.dump(2);
}

// The demo bus with every drive's latency at zero, in a copy of the samples so that the disc
// files it names are found beside it.
[[nodiscard]] fs::path ZeroLatencyDemoBus(const fs::path& samples, const fs::path& into) {
    fs::copy(samples, into, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::path bus = into / "demo-bus.json";
    std::ifstream in(bus);
    json document = json::parse(in);
    for (auto& adapter : document["adapters"]) {
        for (auto& device : adapter["devices"]) {
            if (device.contains("drive")) {
                device["drive"]["latencyMs"] = 0;
            }
        }
    }
    Write(bus, document);
    return bus;
}

[[nodiscard]] std::string Msf(int frames) {
    const mmc::Msf msf = mmc::Msf::FromFrames(static_cast<std::uint32_t>(frames));
    std::ostringstream text;
    text << std::setfill('0') << std::setw(2) << int{msf.minute} << ':' << std::setw(2)
         << int{msf.second} << ':' << std::setw(2) << int{msf.frame};
    return text.str();
}

// 99 tracks whose titles fill 255 CD-TEXT packs with the album's texts and the size packs.
[[nodiscard]] fs::path LargeDiscBus(const fs::path& into) {
    json tracks = json::array();
    for (int track = 1; track <= 99; ++track) {
        std::string title = "Track " + std::to_string(track) + ": a title of some length";
        title.resize(kTitleLength, '.');
        tracks.push_back({{"start", Msf(150 + (track - 1) * 3000)}, {"title", title}});
    }
    json disc = {{"title", "A disc of ninety-nine tracks"},
                 {"performer", "Many performers"},
                 {"tracks", tracks},
                 {"leadOut", Msf(150 + 99 * 3000)}};
    json drive = {{"latencyMs", 0}, {"disc", disc}};
    fs::path bus = into / "large-disc-bus.json";
    Write(bus, {{"adapters", {{{"devices", {{{"target", 3}, {"type", 5}, {"drive", drive}}}}}}}});
    return bus;
}

// 255 adapters of 8 disks each, but the last target of the last adapter holds the drive.
[[nodiscard]] fs::path LargeBus(const fs::path& into) {
    json adapters = json::array();
    for (int adapter = 0; adapter < 255; ++adapter) {
        json devices = json::array();
        for (int target = 0; target < 8; ++target) {
            const bool drive = adapter == 254 && target == 7;
            json device = {{"target", target}, {"type", drive ? 5 : 0}};
            if (drive) {
                device["drive"] = {{"latencyMs", 0},
                                   {"disc",
                                    {{"title", "Last"},
                                     {"tracks", {{{"start", "00:02:00"}, {"title", "One"}}}},
                                     {"leadOut", "05:00:00"}}}};
            }
            devices.push_back(device);
        }
        adapters.push_back({{"devices", devices}});
    }
    fs::path bus = into / "large-bus.json";
    Write(bus, {{"adapters", adapters}});
    return bus;
}

[[nodiscard]] double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// The click, then the paint of what it wrote, as the event loop would do it next.
[[nodiscard]] double PressMs(app::Form1& form) {
    const double start = bench::WallSeconds();
    form.Command1()->click();
    QApplication::processEvents();
    return 1000 * (bench::WallSeconds() - start);
}

// One process on one bus: the growth of its peak resident set over the first press, then the
// time of each press, one a line.
int PressInThisProcess(int argc, char** argv, int presses, const char* bus) {
    qputenv("ASPISHIM_BUS", bus);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    aspi::NullTrace trace;
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands());
    form.show();
    QApplication::processEvents();
    const double before = PeakResidentMiB();
    std::vector<double> ms = {PressMs(form)};
    const double growth = PeakResidentMiB() - before;
    for (int press = 1; press < presses; ++press) {
        ms.push_back(PressMs(form));
    }
    const std::string vendor = form.GetText(app::Box::Text5);
    if (vendor.empty() || vendor.rfind("Text", 0) == 0) {
        std::cerr << "press_bench: " << bus << " did not answer (Text5 \"" << vendor << "\")\n";
        return 1;
    }
    std::cout << growth << '\n';
    for (const double one : ms) {
        std::cout << one << '\n';
    }
    return 0;
}

struct Presses {
    std::vector<double> firstMs;
    std::vector<double> laterMs;
    std::vector<double> firstPeakGrowthMiB;
};

// Runs this program again with `arguments` and gives back the numbers it printed, one a line,
// or nothing when it failed.
[[nodiscard]] std::optional<std::vector<double>> NumbersFrom(const std::string& self,
                                                             std::vector<std::string> arguments) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    arguments.insert(arguments.begin(), self);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string printed;
    char buffer[4096];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(output[0], buffer, sizeof buffer)) > 0) {
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    std::istringstream lines(printed);
    for (double number = 0; lines >> number;) {
        numbers.push_back(number);
    }
    return numbers;
}

[[nodiscard]] bool RunProcesses(const std::string& self, const fs::path& bus, Presses& into) {
    const auto values =
        NumbersFrom(self, {"--presses", std::to_string(kPressesPerProcess), bus.string()});
    if (!values || values->size() != kPressesPerProcess + 1) {
        return false;
    }
    into.firstPeakGrowthMiB.push_back((*values)[0]);
    into.firstMs.push_back((*values)[1]);
    into.laterMs.insert(into.laterMs.end(), values->begin() + 2, values->end());
    return true;
}

// Passes every call to the library and waits for each command to end, noting what the block
// and the reply area held then; the replay below gives exactly that back.
class RecordingLayer final : public aspi::Layer {
  public:
    struct Answer {
        std::vector<std::uint8_t> block;
        std::vector<std::uint8_t> reply;
    };

    explicit RecordingLayer(aspi::Layer& real) : m_real(real) {}
    int CheckASP32InitializedEx() override { return m_real.CheckASP32InitializedEx(); }
    std::uint32_t GetASPI32SupportInfoEx() override { return m_real.GetASPI32SupportInfoEx(); }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
        auto& header = *static_cast<aspi::SRB_Header*>(requestBlock);
        const std::uint32_t answer = m_real.SendASPI32CommandEx(requestBlock);
        while (aspi::LoadStatus(header) == aspi::SS_PENDING) {
            std::this_thread::yield();
        }
        Answer noted;
        const std::size_t size =
            header.SRB_Cmd == aspi::SC_EXEC_SCSI_CMD  ? sizeof(aspi::SRB_ExecSCSICmd)
            : header.SRB_Cmd == aspi::SC_GET_DEV_TYPE ? sizeof(aspi::SRB_GDEVBlock)
                                                      : sizeof(aspi::SRB_HAInquiry);
        const auto* bytes = static_cast<const std::uint8_t*>(requestBlock);
        noted.block.assign(bytes, bytes + size);
        if (header.SRB_Cmd == aspi::SC_EXEC_SCSI_CMD) {
            const auto& block = *static_cast<const aspi::SRB_ExecSCSICmd*>(requestBlock);
            const auto* reply =
                static_cast<const std::uint8_t*>(aspi::FromBufferField(block.SRB_BufPointer.Get()));
            noted.reply.assign(reply, reply + block.SRB_BufLen.Get());
        }
        answers.push_back(std::move(noted));
        return answer;
    }

    std::vector<Answer> answers;

  private:
    aspi::Layer& m_real;
};

// Gives back, call by call and press after press, the answers one press on the demo bus got.
class ReplayLayer final : public aspi::Layer {
  public:
    ReplayLayer(int check, std::uint32_t support, std::vector<RecordingLayer::Answer> answers)
        : m_check(check), m_support(support), m_answers(std::move(answers)) {}
    int CheckASP32InitializedEx() override {
        m_next = 0;
        return m_check;
    }
    std::uint32_t GetASPI32SupportInfoEx() override { return m_support; }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
        const RecordingLayer::Answer& answer = m_answers[m_next++ % m_answers.size()];
        auto& header = *static_cast<aspi::SRB_Header*>(requestBlock);
        if (header.SRB_Cmd == aspi::SC_EXEC_SCSI_CMD) {
            auto& block = *static_cast<aspi::SRB_ExecSCSICmd*>(requestBlock);
            const auto& noted =
                *reinterpret_cast<const aspi::SRB_ExecSCSICmd*>(answer.block.data());
            std::memcpy(aspi::FromBufferField(block.SRB_BufPointer.Get()), answer.reply.data(),
                        std::min<std::size_t>(answer.reply.size(), block.SRB_BufLen.Get()));
            block.SRB_HaStat = noted.SRB_HaStat;
            block.SRB_TargStat = noted.SRB_TargStat;
            block.SenseArea = noted.SenseArea;
            aspi::StoreStatus(block, noted.SRB_Status);
        } else {
            // The whole answered block but its status, which goes in last.
            const std::uint8_t status = answer.block[offsetof(aspi::SRB_Header, SRB_Status)];
            std::memcpy(requestBlock, answer.block.data(), answer.block.size());
            std::memset(&header.SRB_Status, aspi::SS_PENDING, 1);
            aspi::StoreStatus(header, status);
        }
        return 0;
    }

  private:
    int m_check;
    std::uint32_t m_support;
    std::vector<RecordingLayer::Answer> m_answers;
    std::size_t m_next = 0;
};

[[nodiscard]] std::optional<int> Count(const char* text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc() || *end != '\0' || value < 1) {
        return std::nullopt;
    }
    return value;
}

// The number of packs in the CD-TEXT reply the large disc gave, from its data length.
[[nodiscard]] std::size_t CdTextPacks(const std::vector<RecordingLayer::Answer>& answers) {
    for (const RecordingLayer::Answer& answer : answers) {
        const auto& block = *reinterpret_cast<const aspi::SRB_ExecSCSICmd*>(answer.block.data());
        if (block.SRB_Cmd == aspi::SC_EXEC_SCSI_CMD && block.CDBByte[0] == 0x43 &&
            (block.CDBByte[2] & 0x0F) == 0x05 && answer.reply.size() >= 2) {
            return (static_cast<std::size_t>(answer.reply[0] << 8 | answer.reply[1]) - 2) / 18;
        }
    }
    return 0;
}

// One press on the bus through the recording layer: how many packs its CD-TEXT reply held.
int PrintCdTextPacks(int argc, char** argv, const char* bus) {
    qputenv("ASPISHIM_BUS", bus);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    aspi::NullTrace trace;
    RecordingLayer recording(aspi::ProcessLayer());
    aspi::AbandonedCommands abandoned;
    app::Form1 form(recording, trace, abandoned);
    form.Command1()->click();
    std::cout << CdTextPacks(recording.answers) << '\n';
    return 0;
}

// The boxes and the waits without a window: texts kept as written, polls that sleep their step.
class PlainBoxes final : public app::TextBoxes {
  public:
    void SetText(app::Box box, std::string_view utf8) override {
        m_texts[static_cast<std::size_t>(box) - 1] = std::string(app::UpToFirstNul(utf8));
    }
    [[nodiscard]] std::string GetText(app::Box box) const override {
        return m_texts[static_cast<std::size_t>(box) - 1];
    }

  private:
    std::array<std::string, app::kBoxCount> m_texts{};
};

class SleepingPump final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds atMost) override {
        std::this_thread::sleep_for(atMost);
    }
};

[[nodiscard]] std::string PacksOf(const std::string& self, const fs::path& bus) {
    const auto packs = NumbersFrom(self, {"--cd-text-packs", bus.string()});
    return packs && packs->size() == 1 ? std::to_string(static_cast<int>(packs->front())) : "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--presses") == 0 && Count(argv[2])) {
        return PressInThisProcess(argc, argv, *Count(argv[2]), argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--cd-text-packs") == 0) {
        return PrintCdTextPacks(argc, argv, argv[2]);
    }
    if (argc != 2) {
        std::cerr << "usage: press_bench SAMPLES_DIR\n";
        return 2;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("tocinfo-press-bench-" + std::to_string(getpid()));
    fs::path demoBus;
    fs::path shippedDemoBus = fs::path(argv[1]) / "demo-bus.json";
    fs::path largeDisc;
    fs::path largeBus;
    try {
        fs::create_directories(scratch);
        demoBus = ZeroLatencyDemoBus(argv[1], scratch);
        largeDisc = LargeDiscBus(scratch);
        largeBus = LargeBus(scratch);
    } catch (const std::exception& error) {
        std::cerr << "press_bench: the buses cannot be prepared: " << error.what() << '\n';
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    Presses demo;
    Presses shipped;
    Presses disc;
    Presses bus;
    for (int process = 0; process < kProcesses; ++process) {
        for (auto [path, presses] :
             {std::pair{&demoBus, &demo}, std::pair{&shippedDemoBus, &shipped},
              std::pair{&largeDisc, &disc}, std::pair{&largeBus, &bus}}) {
            if (!RunProcesses(self, *path, *presses)) {
                std::cerr << "press_bench: the presses on " << path->filename() << " failed\n";
                fs::remove_all(scratch);
                return 1;
            }
        }
    }

    // One press on the demo bus through the recording layer gives the answers for the replay.
    qputenv("ASPISHIM_BUS", QByteArray::fromStdString(demoBus.string()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    aspi::NullTrace trace;
    RecordingLayer recording(aspi::ProcessLayer());
    aspi::AbandonedCommands recordingAbandoned;
    app::Form1 recorded(recording, trace, recordingAbandoned);
    recorded.Command1()->click();
    const std::string demoVendor = recorded.GetText(app::Box::Text5);
    const std::vector<RecordingLayer::Answer> demoAnswers = recording.answers;
    const std::string packs = PacksOf(self, largeDisc);
    fs::remove_all(scratch);

    ReplayLayer replay(1, 0x0100 | 1, demoAnswers);
    aspi::AbandonedCommands abandoned;
    app::Form1 inProcess(replay, trace, abandoned);
    inProcess.show();
    QApplication::processEvents();
    for (int press = 0; press < kWarmUpPresses; ++press) {
        static_cast<void>(PressMs(inProcess));
    }
    std::vector<double> replayMs;
    replayMs.reserve(kInProcessPresses);
    for (int press = 0; press < kInProcessPresses; ++press) {
        replayMs.push_back(PressMs(inProcess));
    }
    if (inProcess.GetText(app::Box::Text5) != demoVendor) {
        std::cerr << "press_bench: the replay did not show the demo drive\n";
        return 1;
    }

    // The sequence alone on the layer recorded from above, the demo bus at latency zero.
    SleepingPump pump;
    aspi::AbandonedCommands plainAbandoned;
    app::SequenceServices services{aspi::ProcessLayer(), pump, trace,
                                   plainAbandoned,       {},   &platform::GetVersionExA};
    PlainBoxes boxes;
    aspi::DeviceLocation location;
    std::vector<double> plainMs;
    plainMs.reserve(kInProcessPresses);
    for (int press = 0; press < kWarmUpPresses + kInProcessPresses; ++press) {
        const double start = bench::WallSeconds();
        app::RunReadSequence(services, boxes, location);
        if (press >= kWarmUpPresses) {
            plainMs.push_back(1000 * (bench::WallSeconds() - start));
        }
    }
    if (boxes.GetText(app::Box::Text5) != demoVendor) {
        std::cerr << "press_bench: the sequence without a window did not show the demo drive\n";
        return 1;
    }

    const std::string discName = "large disc (99 tracks, " + packs + " packs)";
    bench::PrintTable(
        "A press, click to the last box written and painted", "ms",
        {{"demo bus, latency 0, first press", bench::Summarize(demo.firstMs), "none"},
         {"demo bus, latency 0, later presses", bench::Summarize(demo.laterMs),
          bench::MedianAtMost(1.5)},
         {"demo bus as shipped (2 ms a command), first", bench::Summarize(shipped.firstMs), "none"},
         {"demo bus as shipped, later presses", bench::Summarize(shipped.laterMs), "none"},
         {discName + ", first", bench::Summarize(disc.firstMs), "none"},
         {discName + ", later", bench::Summarize(disc.laterMs), bench::MedianAtMost(3)},
         {"large bus (255 x 8 devices), first press", bench::Summarize(bus.firstMs),
          bench::MedianAtMost(13)},
         {"large bus (255 x 8 devices), later presses", bench::Summarize(bus.laterMs), "none"},
         {"floor: replay in the window, no layer", bench::Summarize(replayMs), ""},
         {"floor: the sequence on the layer, no window", bench::Summarize(plainMs), ""}});
    bench::PrintTable(
        "Peak resident set growth over the first press of a process", "MiB",
        {{"demo bus, latency 0", bench::Summarize(demo.firstPeakGrowthMiB), "none"},
         {"demo bus as shipped", bench::Summarize(shipped.firstPeakGrowthMiB), "none"},
         {"large disc", bench::Summarize(disc.firstPeakGrowthMiB), "none"},
         {"large bus", bench::Summarize(bus.firstPeakGrowthMiB), "none"}});
    return 0;
}
