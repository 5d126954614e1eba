// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/layer_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdint>
#include <mutex>

namespace aspi {
namespace {

using CheckFunction = int (*)();
using SupportFunction = std::uint32_t (*)();
using SendFunction = std::uint32_t (*)(void*);

struct EntryPoints {
    CheckFunction check = nullptr;
    SupportFunction support = nullptr;
    SendFunction send = nullptr;
};

class LibraryLayer final : public Layer {
  public:
    explicit LibraryLayer(EntryPoints entryPoints) : m_entryPoints(entryPoints) {}
    explicit LibraryLayer(std::string problem) : m_problem(std::move(problem)) {}

    int CheckASP32InitializedEx() override {
        return m_entryPoints.check != nullptr ? m_entryPoints.check() : 0;
    }
    std::uint32_t GetASPI32SupportInfoEx() override {
        return m_entryPoints.support != nullptr ? m_entryPoints.support() : 0;
    }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
        return m_entryPoints.send != nullptr ? m_entryPoints.send(requestBlock) : 0;
    }
    [[nodiscard]] std::string_view LoadProblem() const override { return m_problem; }

  private:
    EntryPoints m_entryPoints;
    std::string m_problem;
};

// Empty when the kernel does not say where the program is. Plain strings, here and below: the
// path classes' code is a measurable part of a short run's start-up on a slow machine.
std::string ProgramPath() {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return {};
    }
    return {path.data(), static_cast<std::size_t>(length)};
}

// `directory` without its last name; the root stays the root.
void LeaveDirectory(std::string& directory) {
    directory.erase(std::min(directory.size(), directory.rfind('/')));
}

template <typename Function>
Function LookUp(void* library, const char* name, std::string& missing) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        missing += missing.empty() ? name : std::string(", ") + name;
    }
    return reinterpret_cast<Function>(symbol);
}

// Calls the layer's functions lazily: the library is looked up on the first call of any of them.
class LazyLayer final : public Layer {
  public:
    int CheckASP32InitializedEx() override { return Loaded().CheckASP32InitializedEx(); }
    std::uint32_t GetASPI32SupportInfoEx() override { return Loaded().GetASPI32SupportInfoEx(); }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
        return Loaded().SendASPI32CommandEx(requestBlock);
    }
    [[nodiscard]] std::string_view LoadProblem() const override {
        return m_loaded ? m_loaded->LoadProblem() : std::string_view();
    }

  private:
    Layer& Loaded() {
        std::call_once(m_once, [this] {
            const std::vector<std::string> candidates = DefaultLayerCandidates();
            m_loaded = LoadLayer(candidates);
        });
        return *m_loaded;
    }

    std::once_flag m_once;
    std::unique_ptr<Layer> m_loaded;
};

}  // namespace

std::vector<std::string> DefaultLayerCandidates() {
    return LayerCandidatesBeside(ProgramPath(), TOCINFO_LIB_FROM_BIN);
}

std::vector<std::string> LayerCandidatesBeside(std::string_view program,
                                               std::string_view installedFromBin) {
    if (!program.starts_with('/')) {
        return {};
    }
    std::string directory(program);
    LeaveDirectory(directory);
    std::string installed = directory;
    std::string_view rest = installedFromBin;
    while (rest == ".." || rest.starts_with("../")) {
        LeaveDirectory(installed);
        rest.remove_prefix(std::min(rest.size(), std::string_view("../").size()));
    }
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about the same joined with +.
    if (!rest.empty()) {
        installed.append("/").append(rest);
    }
    std::string beside = std::move(directory);
    beside.append("/").append(kLayerLibraryName);
    installed.append("/").append(kLayerLibraryName);
    return {std::move(beside), std::move(installed)};
}

std::unique_ptr<Layer> LoadLayer(std::span<const std::string> candidates) {
    std::string problems;
    for (const std::string& candidate : candidates) {
        // A bare name would go through the loader's search path and a relative path starts at
        // the current directory: either could load a library planted where the user stands.
        if (!candidate.starts_with('/')) {
            problems += (problems.empty() ? "" : "; ") + candidate + ": not an absolute path";
            continue;
        }
        // The library stays loaded for the rest of the process: its threads may still be
        // completing commands when the last run ends.
        void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            problems += (problems.empty() ? "" : "; ") + std::string(reason ? reason : candidate);
            continue;
        }
        std::string missing;
        EntryPoints entryPoints;
        entryPoints.check = LookUp<CheckFunction>(library, "CheckASP32InitializedEx", missing);
        entryPoints.support = LookUp<SupportFunction>(library, "GetASPI32SupportInfoEx", missing);
        entryPoints.send = LookUp<SendFunction>(library, "SendASPI32CommandEx", missing);
        if (!missing.empty()) {
            dlclose(library);
            return std::make_unique<LibraryLayer>(candidate + " lacks " + missing);
        }
        return std::make_unique<LibraryLayer>(entryPoints);
    }
    return std::make_unique<LibraryLayer>("layer library not found: " + problems);
}

Layer& ProcessLayer() {
    static auto* const layer = new LazyLayer;
    return *layer;
}

}  // namespace aspi
