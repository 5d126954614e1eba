// SPDX-License-Identifier: GPL-3.0-or-later
// The C library's iconv behind one small class: the converter is opened once for many texts,
// closed with the object, and a full output buffer is never taken for unreadable input.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace text {

class IconvConverter {
  public:
    // Names as iconv knows them ("UTF-8", "CP932", ...).
    IconvConverter(const char* toCode, const char* fromCode);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // False when the C library has no converter for the pair.
    [[nodiscard]] bool Usable() const;

    // Appends the conversion of as much of `input` as iconv takes to `output` and removes it
    // from `input`; false when it stopped at bytes it cannot read (still in `input`).
    bool Convert(std::string_view& input, std::string& output);

    // Back to the initial shift state, after a conversion stopped half-way.
    void Reset();

  private:
    iconv_t m_converter;
};

}  // namespace text
