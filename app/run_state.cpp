// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_state.h"

#include <new>

#include "platform/low_memory.h"

namespace app {

std::variant<std::shared_ptr<RunBlocks>, std::string> AllocateRunBlocks() {
    auto allocated = platform::LowMemory::Allocate(sizeof(RunBlocks));
    if (auto* problem = std::get_if<std::string>(&allocated)) {
        return std::move(*problem);
    }
    auto memory = std::get<std::shared_ptr<platform::LowMemory>>(std::move(allocated));
    auto* blocks = new (memory->Bytes().data()) RunBlocks{};
    // RunBlocks is trivially destructible, so the memory's owner is the blocks' owner.
    return std::shared_ptr<RunBlocks>(std::move(memory), blocks);
}

}  // namespace app
