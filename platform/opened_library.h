// SPDX-License-Identifier: GPL-3.0-or-later
// A library that a program opens itself, by the absolute path at which the build found it, only
// when it first needs it: a run that never needs it never maps it. An absolute path, so that the
// dynamic loader searches nowhere (LD_LIBRARY_PATH's empty entries mean the current directory).
// Opened libraries stay loaded for the rest of the process.
#pragma once

#include <dlfcn.h>

#include <string>
#include <variant>

namespace platform {

// The handle, or null with `problem` saying why `name` (at `path`) cannot be loaded.
[[nodiscard]] void* OpenLibrary(const char* name, const char* path, std::string& problem);

// `complete`: every function looked up was there. When not, closes `handle`, says in
// `problem` that the library lacks `what` and gives false.
[[nodiscard]] bool KeepIfComplete(void* handle, bool complete, const char* name, const char* path,
                                  const char* what, std::string& problem);

// The functions looked up in one opened library; it remembers whether any was missing.
class Symbols {
  public:
    explicit Symbols(void* handle) : m_handle(handle) {}

    // The function `symbol`, or null.
    template <typename Function>
    [[nodiscard]] Function Get(const char* symbol) {
        // dlsym gives functions as object pointers; POSIX guarantees the conversion.
        const auto function =
            reinterpret_cast<Function>(dlsym(m_handle, symbol));  // NOLINT(*-reinterpret-cast)
        m_complete = m_complete && function != nullptr;
        return function;
    }

    [[nodiscard]] bool Complete() const { return m_complete; }

  private:
    void* m_handle;
    bool m_complete = true;
};

// The table of functions that `lookUp(Symbols&)` builds from library `name` at `path`, or why
// it cannot be used: it cannot be loaded, or one of the functions is missing, which `what` says
// ("lacks its sense tables").
template <typename Table, typename LookUpAll>
[[nodiscard]] std::variant<Table, std::string> OpenFunctionTable(const char* name, const char* path,
                                                                 const char* what,
                                                                 LookUpAll lookUp) {
    std::string problem;
    void* handle = OpenLibrary(name, path, problem);
    if (handle == nullptr) {
        return problem;
    }
    Symbols symbols(handle);
    const Table table = lookUp(symbols);
    if (!KeepIfComplete(handle, symbols.Complete(), name, path, what, problem)) {
        return problem;
    }
    return table;
}

}  // namespace platform
