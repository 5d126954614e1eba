// SPDX-License-Identifier: GPL-3.0-or-later
// READ SUB-CHANNEL's codes of the Q sub-channel: the disc's media catalogue number (format 02h)
// and a track's ISRC (format 03h).
#include <algorithm>
#include <cstring>

#include "shim/emulated/drive/command_handlers.h"
#include "shim/emulated/drive/reply_building.h"
#include "wire/mmc_subchannel_layouts.h"
#include "wire/opcodes.h"

namespace shim::handlers {
namespace {

constexpr std::uint8_t kNoAudioStatus = 0x15;  // no play operation to report on
constexpr std::uint8_t kAdrIsrc = 3;           // the Q channel's mode 3 carries the ISRC
constexpr std::uint16_t kCodeDataLength = 20;  // bytes after the header's length field

// Without SubQ the drive returns only the header.
bool WantsData(Cdb cdb) {
    return (cdb[2] & mmc::kSubChannelSubQBit) != 0;
}

mmc::SubChannelHeader Header(Cdb cdb) {
    mmc::SubChannelHeader header{};
    header.audioStatus = kNoAudioStatus;
    header.dataLength.Set(WantsData(cdb) ? kCodeDataLength : 0);
    return header;
}

CommandReply HeaderOnly(Cdb cdb) {
    CommandReply reply{Good(), {}};
    Append(reply.data, Header(cdb));
    return reply;
}

template <std::size_t N>
void CopyCode(std::array<std::uint8_t, N>& field, const std::string& code) {
    std::memcpy(field.data(), code.data(), std::min(N, code.size()));
}

}  // namespace

CommandReply ReadSubChannelMcn(const DriveDescription& drive, Cdb cdb) {
    if (!WantsData(cdb)) {
        return HeaderOnly(cdb);
    }
    const DiscDescription& disc = *drive.disc;
    mmc::McnReply mcn{};
    mcn.header = Header(cdb);
    mcn.formatCode = mmc::kSubChannelMcn;
    if (!disc.mcn.empty()) {
        mcn.valid = mmc::kSubChannelValidBit;
        CopyCode(mcn.mcn, disc.mcn);
    }
    CommandReply reply{Good(), {}};
    Append(reply.data, mcn);
    return reply;
}

CommandReply ReadSubChannelIsrc(const DriveDescription& drive, Cdb cdb) {
    const DiscDescription& disc = *drive.disc;
    const std::uint8_t number = cdb[6];
    const auto track = std::find_if(disc.tracks.begin(), disc.tracks.end(),
                                    [number](const TocTrack& t) { return t.number == number; });
    if (track == disc.tracks.end()) {
        return Refuse(kInvalidField);
    }
    if (!WantsData(cdb)) {
        return HeaderOnly(cdb);
    }
    mmc::IsrcReply isrc{};
    isrc.header = Header(cdb);
    isrc.formatCode = mmc::kSubChannelIsrc;
    isrc.adrControl = AdrControl(kAdrIsrc, track->control);
    isrc.trackNumber = track->number;
    if (!track->isrc.empty()) {
        isrc.valid = mmc::kSubChannelValidBit;
        CopyCode(isrc.isrc, track->isrc);
    }
    CommandReply reply{Good(), {}};
    Append(reply.data, isrc);
    return reply;
}

}  // namespace shim::handlers
