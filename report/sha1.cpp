// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/sha1.h"

#include <bit>
#include <cstddef>
#include <string>

namespace report {
namespace {

// Computes a SHA-1 digest in one call, holding a padded copy of the whole message in memory. Sha1
// pads to whole 64-byte blocks and feeds them in order to Compress, which updates the five state
// words; the digest is those words written high byte first.
constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kLengthBytes = 8;
constexpr std::size_t kRounds = 80;
// Distances back from the word being computed: word 16 mixes words 13, 8, 2 and 0. The largest,
// 16, is why the expansion starts at 16.
constexpr std::size_t kScheduleTaps[] = {3, 8, 14, 16};

void Compress(std::array<std::uint32_t, 5>& state, const std::uint8_t* block) {
    std::array<std::uint32_t, kRounds> words{};
    for (std::size_t k = 0; k < 16; ++k) {
        // Assembles big-endian words by shifting, so the host's byte order does not matter.
        words[k] = std::uint32_t{block[4 * k]} << 24 | std::uint32_t{block[4 * k + 1]} << 16 |
                   std::uint32_t{block[4 * k + 2]} << 8 | block[4 * k + 3];
    }
    for (std::size_t k = 16; k < kRounds; ++k) {
        words[k] = std::rotl(words[k - kScheduleTaps[0]] ^ words[k - kScheduleTaps[1]] ^
                                 words[k - kScheduleTaps[2]] ^ words[k - kScheduleTaps[3]],
                             1);
    }
    auto [a, b, c, d, e] = state;
    for (std::size_t k = 0; k < kRounds; ++k) {
        std::uint32_t mixed = 0;
        std::uint32_t constant = 0;
        if (k < 20) {
            mixed = (b & c) | (~b & d);
            constant = 0x5A827999;
        } else if (k < 40) {
            mixed = b ^ c ^ d;
            constant = 0x6ED9EBA1;
        } else if (k < 60) {
            mixed = (b & c) | (b & d) | (c & d);
            constant = 0x8F1BBCDC;
        } else {
            mixed = b ^ c ^ d;
            constant = 0xCA62C1D6;
        }
        const std::uint32_t next = std::rotl(a, 5) + mixed + e + constant + words[k];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = next;
    }
    // Adds to the old state rather than replacing it, which chains the blocks.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view message) {
    std::array<std::uint32_t, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                          0xC3D2E1F0};
    // The message, a 1 bit, zeros up to 8 bytes before a block's end, and its length in bits.
    std::string padded(message);
    padded += '\x80';
    // Taking 128 rather than 64 keeps the unsigned subtraction from wrapping. A 3-byte message is
    // now 4 long and gets 52 zeros, reaching 56; a 56-byte one is 57 long and gets 63, spilling
    // into a second block.
    padded.append((kBlockBytes * 2 - kLengthBytes - padded.size() % kBlockBytes) % kBlockBytes,
                  '\0');
    // Counts the original message, not the padded copy.
    const std::uint64_t bits = std::uint64_t{message.size()} * 8;
    for (int shift = 56; shift >= 0; shift -= 8) {
        padded += static_cast<char>((bits >> shift) & 0xFF);
    }
    for (std::size_t offset = 0; offset < padded.size(); offset += kBlockBytes) {
        Compress(state, reinterpret_cast<const std::uint8_t*>(padded.data() + offset));
    }
    std::array<std::uint8_t, 20> digest{};
    for (std::size_t k = 0; k < digest.size(); ++k) {
        // Byte 5 is state[1] shifted right by 16.
        digest[k] = static_cast<std::uint8_t>(state[k / 4] >> (24 - 8 * (k % 4)));
    }
    return digest;
}

}  // namespace report
