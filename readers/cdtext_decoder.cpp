#include "readers/cdtext_decoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace readers {
namespace {

constexpr std::uint8_t kPackTypeTitle = 0x80;
constexpr std::uint8_t kPackTypePerformer = 0x81;
// Bits 4 to 6 of byte 3 number the block; blocks 1 to 7 repeat the texts in further languages
// and only block 0 is listed. The double-byte flag (bit 7) and the character position are not
// looked at.
constexpr std::uint8_t kBlockNumberMask = 0x70;
constexpr std::size_t kTitleTableSize = 100;
constexpr std::size_t kDashCount = 45;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kNoCdText = "No CD-TEXT available on this disc...";

using PackText = std::array<std::uint8_t, kCdTextPackTextBytes>;

// Only the trace sees trimmed texts; the listing keeps the spaces.
[[nodiscard]] std::string_view TrimSpaces(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Collects the texts of one walk over the packs.
class CdTextWalk {
  public:
    explicit CdTextWalk(aspi::DebugTrace& trace) : m_trace(trace) {
        m_titles.reserve(kTitleTableSize);
    }

    void Take(const CdTextPack& pack) {
        switch (pack.packType) {
            case kPackTypeTitle:
                if (pack.trackNumber != 0) {
                    CollectTitles(pack.text, 0);
                } else {
                    TakeAlbumTitle(pack.text);
                }
                break;
            case kPackTypePerformer:
                // Only the album performer is listed: the track performers that follow its zero
                // and the packs of a track's performer are ignored.
                if (pack.trackNumber == 0) {
                    static_cast<void>(AppendAlbumText(pack.text, m_artist));
                }
                break;
            default:
                m_trace.Line("case else: " + aspi::TraceHex(pack.packType));
                break;
        }
    }

    [[nodiscard]] CdTextListing Listing() const {
        CdTextListing listing;
        listing.writes.reserve(3 + m_titles.size());
        listing.writes.push_back("Album name: " + m_album + std::string(kLineEnd));
        listing.writes.push_back("Artist name: " + m_artist + std::string(kLineEnd));
        listing.writes.push_back(std::string(kDashCount, '-') + std::string(kLineEnd));
        for (std::size_t k = 0; k < m_titles.size(); ++k) {
            listing.writes.push_back(std::to_string(k + 1) + ") " + m_titles[k] +
                                     std::string(kLineEnd));
        }
        return listing;
    }

  private:
    // Appends up to the first zero, which closes the text; gives that zero's position.
    [[nodiscard]] std::optional<std::size_t> AppendAlbumText(const PackText& bytes,
                                                             std::string& text) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == 0) {
                m_trace.Line(TrimSpaces(text));
                return i;
            }
            text += static_cast<char>(bytes[i]);
        }
        return std::nullopt;
    }

    // The pack in which the album title ends may go on with track 1's title.
    void TakeAlbumTitle(const PackText& bytes) {
        const std::optional<std::size_t> end = AppendAlbumText(bytes, m_album);
        if (!end) {
            return;
        }
        const std::size_t next = *end + 1;
        if (next < bytes.size() && bytes[next] != 0) {
            CollectTitles(bytes, next);
        }
    }

    // Each zero closes the title collected so far, even an empty one; a second zero right after
    // it means the rest of the pack is padding.
    void CollectTitles(const PackText& bytes, std::size_t from) {
        for (std::size_t i = from; i < bytes.size(); ++i) {
            if (bytes[i] != 0) {
                m_current += static_cast<char>(bytes[i]);
                continue;
            }
            StoreTitle();
            if (i + 1 < bytes.size() && bytes[i + 1] == 0) {
                return;
            }
        }
    }

    // Titles are numbered in the order they close, whatever track numbers their packs carry;
    // those beyond the table are dropped.
    void StoreTitle() {
        m_trace.Line(TrimSpaces(m_current));
        if (m_titles.size() < kTitleTableSize) {
            m_titles.push_back(std::move(m_current));
        }
        m_current.clear();
    }

    aspi::DebugTrace& m_trace;
    std::string m_album;
    std::string m_artist;
    std::string m_current;              // carries over from one pack to the next
    std::vector<std::string> m_titles;  // the TitleTable, at most kTitleTableSize entries
};

}  // namespace

CdTextListing DecodeCdText(const CdTextReply& reply, const aspi::CommandOutcome& outcome,
                           aspi::DebugTrace& trace) {
    if (!outcome.Succeeded()) {
        return CdTextListing{.writes = {std::string(kNoCdText)}};
    }
    CdTextWalk walk(trace);
    for (std::size_t e = 0; e < reply.packs.size(); ++e) {
        const CdTextPack& pack = reply.packs[e];
        // Deliberate: the first pack out of sequence ends the walk, and the header's data length
        // is never consulted; the zero-filled rest of the area ends it that way.
        if (pack.sequenceNumber != e) {
            break;
        }
        if ((pack.blockAndPosition & kBlockNumberMask) != 0) {
            continue;
        }
        // Deliberately unverified CRC: a damaged pack is used as it is.
        walk.Take(pack);
    }
    return walk.Listing();
}

}  // namespace readers
