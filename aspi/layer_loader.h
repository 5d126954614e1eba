// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that reaches the layer library: by name, through the dynamic loader.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aspi/layer.h"

namespace aspi {

inline constexpr const char* kLayerLibraryName = "libASPIshim.so";

// Where the library is looked for, in order: beside the running program (as built), then in
// the directory it is installed to, relative to the program. Both are absolute paths: never a
// bare name, which the loader's own search (LD_LIBRARY_PATH, run path) could resolve in the
// current directory.
[[nodiscard]] std::vector<std::string> DefaultLayerCandidates();

// The same two candidates for a program at `program` whose installed layer lies in
// `installedFromBin`, relative to the program's directory: leading ".." steps, then names, as
// the build computes it. None when `program` is not absolute.
[[nodiscard]] std::vector<std::string> LayerCandidatesBeside(std::string_view program,
                                                             std::string_view installedFromBin);

// Loads the first candidate that opens and looks up the three entry points in it; a candidate
// that is not an absolute path is never opened. The search stops at that library even when it
// lacks one: falling back to another copy would hide the broken one. A library or an entry point
// that cannot be found gives a layer that answers 0 to CheckASP32InitializedEx and names what was
// missing in LoadProblem().
[[nodiscard]] std::unique_ptr<Layer> LoadLayer(std::span<const std::string> candidates);

// The process's layer: looked up with the default candidates when one of its functions is
// first called, once per process, and kept loaded until the process ends.
[[nodiscard]] Layer& ProcessLayer();

}  // namespace aspi
