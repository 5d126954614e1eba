// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/standard_error.h"

#include <unistd.h>

#include <span>
#include <streambuf>

#include "platform/descriptor_write.h"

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
        return static_cast<std::streamsize>(
            platform::WriteAll(m_descriptor, std::span(text, static_cast<std::size_t>(count))));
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
