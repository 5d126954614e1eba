// SPDX-License-Identifier: GPL-3.0-or-later
// Work whose memory must not stay behind: a library that leaks on bad input runs in a child
// process, which takes its leaks along when it ends and hands back only its answer.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace shim {

// What `work` answers when run in a forked child process; none when no child could be made or
// it did not end well, so that the caller can do the work itself. The child runs only the
// calling thread: `work` must take no lock another thread may hold, and start no thread.
[[nodiscard]] std::optional<std::string> AnswerOfChild(const std::function<std::string()>& work);

}  // namespace shim
