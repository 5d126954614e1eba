// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole or not at all: the bytes go to a new file beside the target, which is
// renamed over the target once they are all on disk, and the directory synced after. Whatever is
// at the target's path (a symbolic link, a FIFO, the previous file) is replaced, never opened or
// followed, and a failure leaves it as it was. A regular file replaced keeps its permissions; a
// new file gets 0644 less the umask.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

// The reason it failed ("No space left on device"), or none when `target` now holds `bytes`.
[[nodiscard]] std::optional<std::string> ReplaceFile(const std::filesystem::path& target,
                                                     std::span<const char> bytes);

// The same with the names of the new file drawn from `nameSeed`, and the names it tries in that
// order: what tests plant there shows that nothing at a name is ever opened but a file of its own.
[[nodiscard]] std::optional<std::string> ReplaceFile(const std::filesystem::path& target,
                                                     std::span<const char> bytes,
                                                     std::uint64_t nameSeed);
[[nodiscard]] std::vector<std::filesystem::path> SiblingNames(const std::filesystem::path& target,
                                                              std::uint64_t nameSeed, int count);

}  // namespace app
