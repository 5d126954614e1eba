// One press of Command1 on the demo bus, from the click to the last text box written (the click
// handler runs the whole sequence and returns right after Text9), with the drive's latencies set
// to zero (target below 50 ms). Beside it the same press on an in-process layer that answers
// every command during the call: what the sequence and the window cost on their own.
//   press_bench SAMPLES_DIR
#include <QApplication>
#include <QPushButton>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/form1.h"
#include "aspi/abandoned_commands.h"
#include "aspi/block_fields.h"
#include "aspi/layer_loader.h"
#include "bench/bench_stats.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUpPresses = 5;
constexpr int kPresses = 200;

// The demo bus with every drive's latency at zero, in a copy of the samples so that the disc
// files it names are found beside it.
[[nodiscard]] fs::path ZeroLatencyDemoBus(const fs::path& samples, const fs::path& into) {
    fs::create_directories(into);
    fs::copy(samples, into, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::path bus = into / "demo-bus.json";
    std::ifstream in(bus);
    nlohmann::json document = nlohmann::json::parse(in);
    for (auto& adapter : document["adapters"]) {
        for (auto& device : adapter["devices"]) {
            if (device.contains("drive")) {
                device["drive"]["latencyMs"] = 0;
            }
        }
    }
    std::ofstream(bus, std::ios::trunc) << document.dump(2);
    return bus;
}

// Answers at once: one adapter, a CD-ROM drive at target 3, and replies of a two-track disc
// with CD-TEXT written into the reply area before the call returns.
class InstantLayer final : public aspi::Layer {
  public:
    int CheckASP32InitializedEx() override { return 1; }
    std::uint32_t GetASPI32SupportInfoEx() override { return 0x0101; }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
        auto& header = *static_cast<aspi::SRB_Header*>(requestBlock);
        if (header.SRB_Cmd == aspi::SC_GET_DEV_TYPE) {
            auto& block = *static_cast<aspi::SRB_GDEVBlock*>(requestBlock);
            const bool drive = block.SRB_Target == 3;
            block.SRB_DeviceType = drive ? aspi::DTYPE_CDROM : 0;
            aspi::StoreStatus(block, drive ? aspi::SS_COMP : aspi::SS_NO_DEVICE);
        } else if (header.SRB_Cmd == aspi::SC_EXEC_SCSI_CMD) {
            auto& block = *static_cast<aspi::SRB_ExecSCSICmd*>(requestBlock);
            const std::vector<std::uint8_t>& bytes = ReplyFor(block.CDBByte);
            std::memcpy(aspi::FromBufferField(block.SRB_BufPointer.Get()), bytes.data(),
                        std::min<std::size_t>(bytes.size(), block.SRB_BufLen.Get()));
            aspi::StoreStatus(block, aspi::SS_COMP);
        } else {
            aspi::StoreStatus(header, aspi::SS_COMP);
        }
        return 0;
    }

  private:
    [[nodiscard]] const std::vector<std::uint8_t>& ReplyFor(
        const std::array<std::uint8_t, aspi::kCdbCapacity>& cdb) const {
        if (cdb[0] == 0x12) {
            return m_inquiry;
        }
        return cdb[2] == 0x05 ? m_cdText : m_toc;
    }

    std::vector<std::uint8_t> m_toc = {0, 0x1A, 1, 2, 0,  0x10, 1, 0,    0,    0, 2, 0, 0, 0x10,
                                       2, 0,    0, 3, 10, 20,   0, 0x10, 0xAA, 0, 0, 7, 0, 0};
    std::vector<std::uint8_t> m_inquiry = [] {
        std::vector<std::uint8_t> reply(36, 0);
        reply[0] = aspi::DTYPE_CDROM;
        reply[1] = 0x80;
        const char* identity = "INSTANT IN-PROCESS LAYER1.00";
        std::memcpy(reply.data() + 8, identity, 28);
        return reply;
    }();
    std::vector<std::uint8_t> m_cdText = [] {
        std::vector<std::uint8_t> reply = {0, 0x38, 0, 0};
        const char* texts[] = {"Album\0\0\0\0\0\0\0", "One\0Two\0\0\0\0\0", "Artist\0\0\0\0\0\0"};
        const std::uint8_t types[] = {0x80, 0x80, 0x81};
        const std::uint8_t tracks[] = {0, 1, 0};
        for (std::uint8_t e = 0; e < 3; ++e) {
            reply.insert(reply.end(), {types[e], tracks[e], e, 0});
            reply.insert(reply.end(), texts[e], texts[e] + 12);
            reply.insert(reply.end(), {0, 0});
        }
        return reply;
    }();
};

[[nodiscard]] std::vector<double> PressMs(app::Form1& form) {
    for (int i = 0; i < kWarmUpPresses; ++i) {
        form.Command1()->click();
    }
    std::vector<double> ms;
    for (int i = 0; i < kPresses; ++i) {
        const double start = bench::WallSeconds();
        form.Command1()->click();
        ms.push_back(1000 * (bench::WallSeconds() - start));
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: press_bench SAMPLES_DIR\n";
        return 2;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("tocinfo-press-bench-" + std::to_string(getpid()));
    try {
        qputenv("ASPISHIM_BUS",
                QByteArray::fromStdString(ZeroLatencyDemoBus(argv[1], scratch).string()));
    } catch (const std::exception& error) {
        std::cerr << "press_bench: the demo bus cannot be prepared: " << error.what() << '\n';
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    aspi::NullTrace trace;
    app::Form1 demo(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands());
    demo.show();
    QApplication::processEvents();
    const std::vector<double> demoMs = PressMs(demo);
    const std::string vendor = demo.GetText(app::Box::Text5);

    InstantLayer instant;
    aspi::AbandonedCommands abandoned;
    app::Form1 inProcess(instant, trace, abandoned);
    inProcess.show();
    QApplication::processEvents();
    const std::vector<double> instantMs = PressMs(inProcess);
    fs::remove_all(scratch);

    if (vendor.empty() || vendor.rfind("Text", 0) == 0) {
        std::cerr << "press_bench: the demo bus did not answer (Text5 \"" << vendor << "\")\n";
        return 1;
    }
    bench::PrintTable(
        "A press, click to the last box written", "ms",
        {{"demo bus, latencies 0, through the library", bench::Summarize(demoMs), "median < 50"},
         {"in-process layer answering in the call", bench::Summarize(instantMs), ""}});
    return 0;
}
