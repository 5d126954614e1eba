// SPDX-License-Identifier: GPL-3.0-or-later
// CD-TEXT in full from READ TOC format 5: every text pack type of the album and each track, in
// every block, with each block's language and character code from its size information.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "aspi/device_location.h"
#include "aspi/execute_command.h"
#include "readers/command_reply.h"

namespace readers {

// The texts of the album or of one track; a pack type the block does not have is absent.
struct CdTextFields {
    std::optional<std::string> title;
    std::optional<std::string> performer;
    std::optional<std::string> songwriter;
    std::optional<std::string> composer;
    std::optional<std::string> arranger;
    std::optional<std::string> message;
    std::optional<std::string> code;  // UPC/EAN for the album, ISRC for a track
};

struct CdTextGenre {
    std::uint16_t code = 0;
    std::string name;
    std::string text;
};

struct CdTextTrack {
    int number = 0;
    CdTextFields fields;
};

struct CdTextBlock {
    int block = 0;
    std::optional<std::uint8_t> languageCode;  // absent without size information
    std::uint8_t characterCode = 0;            // as read: given, or taken from the first title
    CdTextFields album;
    std::vector<CdTextTrack> tracks;
    std::optional<std::string> discId;
    std::optional<CdTextGenre> genre;
};

// The blocks in their order, and what the reply lost in words: packs missing from a block's
// sequence, packs whose CRC fails (left out). A text a lost pack held is absent; the rest of
// its block stands.
struct CdText {
    std::vector<CdTextBlock> blocks;
    std::vector<std::string> damage;
};

// No blocks for a reply without CD-TEXT packs. Each block's packs are taken in the order of
// their sequence numbers, whether those start again in every block or run on across blocks;
// the walk ends at the data length. A TAB string repeats the previous track's text (the
// album's for the first track); an ISO-8859-1 block whose strings are all UTF-8 is read as
// UTF-8; a block is single- or double-byte as its size information says.
[[nodiscard]] ReadResult<CdText> DecodeCdTextBlocks(std::span<const std::uint8_t> reply);

[[nodiscard]] ReadResult<CdText> ReadCdTextBlocks(aspi::CommandContext& context,
                                                  aspi::DeviceLocation location);

}  // namespace readers
