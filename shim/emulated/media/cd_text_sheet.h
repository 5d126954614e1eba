// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a disc that CD-TEXT carries, before they are packed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace shim {

enum class CdTextKind : std::uint8_t {
    kTitle = 0x80,
    kPerformer = 0x81,
    kSongwriter = 0x82,
    kComposer = 0x83,
    kArranger = 0x84,
    kMessage = 0x85,
    kDiscId = 0x86,   // album only
    kGenre = 0x87,    // album only
    kUpcIsrc = 0x8E,  // UPC/EAN for the album, ISRC for a track
};

inline constexpr std::uint8_t kCdTextSizeInfoType = 0x8F;

// The character code of the block, as its size information gives it.
enum class CdTextCharacterCode : std::uint8_t {
    kIso8859_1 = 0x00,
    kAscii = 0x01,
    kMsJis = 0x80,  // Shift-JIS, every character two bytes
};

// The kinds that only the album has, never a track.
[[nodiscard]] inline bool IsAlbumOnly(CdTextKind kind) {
    return kind == CdTextKind::kDiscId || kind == CdTextKind::kGenre;
}

struct CdTextSheet {
    std::uint8_t firstTrack = 1;
    std::uint8_t trackCount = 0;
    // For each kind that the disc has: the album's text at index 0, then one text per track
    // (empty where a track has none). Texts are UTF-8 and hold no NUL; the encoder writes them
    // in the character code.
    std::map<CdTextKind, std::vector<std::string>> texts;
    CdTextCharacterCode characterCode = CdTextCharacterCode::kIso8859_1;
    // A track's text equal to the one before (the album's for track 1) is written as TAB.
    bool tabRepeats = false;

    // Whether any text is there at all; a sheet without any gives no CD-TEXT.
    [[nodiscard]] bool HasText() const;
    // Sets one text, growing the kind's list to the album plus every track.
    void Set(CdTextKind kind, std::size_t index, std::string text);
};

}  // namespace shim
