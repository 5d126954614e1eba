// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/standard_error.h"

#include <unistd.h>

#include <cerrno>
#include <streambuf>

namespace platform {
namespace {

// No put area: every piece goes straight to the descriptor, and the buffer holds no state that
// two threads could share.
class DescriptorBuffer final : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor) : m_descriptor(descriptor) {}

  protected:
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) {
            return traits_type::not_eof(character);
        }
        const char byte = traits_type::to_char_type(character);
        return WriteAll(&byte, 1) == 1 ? character : traits_type::eof();
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return WriteAll(text, count);
    }

  private:
    // How much the system took; short when it refused the rest.
    std::streamsize WriteAll(const char* text, std::streamsize count) const {
        std::streamsize done = 0;
        while (done < count) {
            const ssize_t written =
                write(m_descriptor, text + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                break;
            }
            done += written;
        }
        return done;
    }

    int m_descriptor;
};

class DescriptorStream final : public std::ostream {
  public:
    explicit DescriptorStream(int descriptor) : std::ostream(nullptr), m_buffer(descriptor) {
        rdbuf(&m_buffer);
    }

  private:
    DescriptorBuffer m_buffer;
};

}  // namespace

std::ostream& StandardError() {
    static DescriptorStream stream(STDERR_FILENO);
    return stream;
}

}  // namespace platform
