// The one place that reaches the layer library: by name, through the dynamic loader.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "aspi/layer.h"

namespace aspi {

inline constexpr const char* kLayerLibraryName = "libASPIshim.so";

// Where the library is looked for, in order: beside the running program (as built), in the
// library directory as installed relative to the program, then by plain name through the
// loader's own path (run path, LD_LIBRARY_PATH, the system's directories).
[[nodiscard]] std::vector<std::string> DefaultLayerCandidates();

// Loads the first candidate that opens and looks up the three entry points in it. The search
// stops at that library even when it lacks one: falling back to another copy would hide the
// broken one. A library or an entry point that cannot be found gives a layer that answers 0 to
// CheckASP32InitializedEx and names what was missing in LoadProblem().
[[nodiscard]] std::unique_ptr<Layer> LoadLayer(std::span<const std::string> candidates);

// The process's layer: looked up with the default candidates when one of its functions is
// first called, once per process, and kept loaded until the process ends.
[[nodiscard]] Layer& ProcessLayer();

}  // namespace aspi
