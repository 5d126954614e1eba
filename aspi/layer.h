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

}  // namespace aspi
