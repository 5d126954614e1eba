// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/descriptor_write.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

// Writes the span to a descriptor in a loop, resuming after each short write. An interrupted call
// is retried; any other failure ends the loop, so callers compare the count with the size.
std::size_t WriteAll(int descriptor, std::span<const char> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

}  // namespace platform
