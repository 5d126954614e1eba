// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/hex_fixture.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Reads a text file of two-digit hex bytes separated by white space, with comments from # to the
// end of the line, into a byte vector. Each token passes through the digit helper, whose -1 for a
// non-digit turns into an exception naming the file and line.
[[nodiscard]] int HexDigit(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isdigit(u) != 0) {
        return c - '0';
    }
    if (std::isxdigit(u) != 0) {
        return std::tolower(u) - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::vector<std::uint8_t> LoadHexFixture(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("hex fixture " + path + ": cannot be opened");
    }
    std::vector<std::uint8_t> bytes;
    std::string line;
    for (int lineNumber = 1; std::getline(file, line); ++lineNumber) {
        // Without a # find gives npos, and substr then keeps the whole line.
        std::istringstream tokens(line.substr(0, line.find('#')));
        std::string token;
        while (tokens >> token) {
            const int high = token.size() == 2 ? HexDigit(token[0]) : -1;
            const int low = token.size() == 2 ? HexDigit(token[1]) : -1;
            if (high < 0 || low < 0) {
                throw std::runtime_error("hex fixture " + path + ":" + std::to_string(lineNumber) +
                                         ": \"" + token + "\" is not a byte of two hex digits");
            }
            // For example 3A gives 3 and 10, and 3 << 4 | 10 is 0x3A.
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
    }
    // The loop ends alike at the end of the file and on a read error; only this check keeps a
    // partly read fixture from passing as complete.
    if (file.bad()) {
        throw std::runtime_error("hex fixture " + path + ": read error");
    }
    return bytes;
}
