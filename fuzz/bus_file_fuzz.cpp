// Bus files of any content: the loader gives a bus or one line naming the fault, never a crash,
// a hang or a read outside its buffers. The file lies in a directory of its own beside copies of
// the samples, so that the disc files it names by relative path can be found.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <variant>

#include "fuzz/decoder_input.h"
#include "shim/bus_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path& BusFilePath() {
    static const fs::path* const path = [] {
        const fs::path directory =
            fs::temp_directory_path() / ("tocinfo-fuzz-bus-" + std::to_string(getpid()));
        fs::create_directories(directory);
        const fs::path samples = fs::path(TOCINFO_SOURCE_DIR) / "samples";
        if (fs::is_directory(samples)) {
            fs::copy(samples, directory,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        // libFuzzer leaves through exit(), so the directory goes with the process.
        fuzz::Require(std::atexit([] {
                          std::error_code ignored;
                          fs::remove_all(BusFilePath().parent_path(), ignored);
                      }) == 0);
        return new fs::path(directory / "fuzz-bus.json");
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& path = BusFilePath();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        fuzz::Require(static_cast<bool>(file));
    }
    std::ostringstream notices;
    const auto bus = shim::ReadBusFile(path, notices);
    if (const auto* fault = std::get_if<std::string>(&bus)) {
        fuzz::Require(!fault->empty() && fault->find('\n') == std::string::npos);
    }
    return 0;
}
