// SPDX-License-Identifier: GPL-3.0-or-later
// The three entry points of the request-block layer. The read sequence, discovery and command
// execution see only this interface, so tests drive them with in-process fakes and the program
// with the library that the loader found.
#pragma once

#include <cstdint>
#include <string_view>

namespace aspi {

class Layer {
  public:
    virtual ~Layer() = default;

    virtual int CheckASP32InitializedEx() = 0;
    virtual std::uint32_t GetASPI32SupportInfoEx() = 0;
    virtual std::uint32_t SendASPI32CommandEx(void* requestBlock) = 0;

    // Why the layer could not be reached, when that is why CheckASP32InitializedEx answered 0.
    [[nodiscard]] virtual std::string_view LoadProblem() const { return {}; }
};

struct LayerCheck {
    bool present = false;
    std::string_view problem;  // when absent: why, where the loader knows it (else empty)
};

// The check every program makes before anything else: the layer is there when the low 16 bits
// of CheckASP32InitializedEx's answer are not 0.
[[nodiscard]] inline LayerCheck CheckLayer(Layer& layer) {
    if ((layer.CheckASP32InitializedEx() & 0xFFFF) != 0) {
        return LayerCheck{true, {}};
    }
    return LayerCheck{false, layer.LoadProblem()};
}

}  // namespace aspi
