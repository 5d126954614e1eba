// SPDX-License-Identifier: GPL-3.0-or-later
// READ TOC format 5 replies of any shape, every block decoded: blocks 0 to 7 in order, tracks
// 1 to 99 in order, and every text valid UTF-8 whatever the disc's bytes and character code.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "fuzz/decoder_input.h"
#include "readers/cd_text_blocks_reader.h"
#include "text/utf8.h"

namespace {

// An absent text passes, but one that is present must hold at least one byte, so the decoder has
// to report an empty text as no value.
void RequireUtf8(const std::optional<std::string>& text) {
    fuzz::Require(!text || (!text->empty() && text::IsValidUtf8(*text)));
}

void RequireFields(const readers::CdTextFields& fields) {
    // The list holds pointers, so the optional strings are checked in place and not copied.
    for (const auto* text : {&fields.title, &fields.performer, &fields.songwriter, &fields.composer,
                             &fields.arranger, &fields.message, &fields.code}) {
        RequireUtf8(*text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input is the reply; no leading bytes are split off as a command outcome.
    const auto decoded = readers::DecodeCdTextBlocks(std::span(data, size));
    const auto* text = std::get_if<readers::CdText>(&decoded);
    // Any result other than a CdText is accepted without a look at what it holds.
    if (text == nullptr) {
        return 0;
    }
    for (const std::string& damage : text->damage) {
        fuzz::Require(text::IsValidUtf8(damage));
    }
    // Starting at -1 lets block 0 pass the strict comparison; blocks 0, 2 pass, while 2, 2 abort.
    int previousBlock = -1;
    for (const readers::CdTextBlock& block : text->blocks) {
        fuzz::Require(block.block > previousBlock && block.block <= 7);
        previousBlock = block.block;
        RequireFields(block.album);
        RequireUtf8(block.discId);
        // Unlike the optional texts, the genre's two strings may be empty.
        if (block.genre) {
            fuzz::Require(text::IsValidUtf8(block.genre->text) &&
                          text::IsValidUtf8(block.genre->name));
        }
        // Starts afresh for each block, and 0 makes track 1 the lowest accepted; gaps are allowed,
        // repeats are not.
        int previousTrack = 0;
        for (const readers::CdTextTrack& track : block.tracks) {
            fuzz::Require(track.number > previousTrack && track.number <= 99);
            previousTrack = track.number;
            RequireFields(track.fields);
        }
    }
    return 0;
}
