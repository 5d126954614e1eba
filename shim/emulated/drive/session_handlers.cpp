// SPDX-License-Identifier: GPL-3.0-or-later
// The disc's sessions as READ TOC formats 1 and 2 and READ DISC INFORMATION give them.
#include <vector>

#include "shim/emulated/drive/command_handlers.h"
#include "shim/emulated/drive/reply_building.h"
#include "shim/emulated/media/disc_sessions.h"
#include "wire/mmc_drive_layouts.h"
#include "wire/opcodes.h"

namespace shim::handlers {
namespace {

constexpr std::uint8_t kAdrNextSession = 5;  // POINT B0h: where the next session may start
// The disc type in POINT A0h: CD-DA or CD-ROM.
constexpr std::uint8_t kDiscTypeCdDaOrCdRom = 0x00;
// POINT B0h's last possible lead-out of a pressed disc: 79:59:74, as such discs give it.
constexpr Msf kLastPossibleLeadOut{79, 59, 74};

// An address of READ DISC INFORMATION on a CD: 0, M, S, F.
std::uint32_t MsfField(Msf msf) {
    return static_cast<std::uint32_t>(msf.minute) << 16 |
           static_cast<std::uint32_t>(msf.second) << 8 | msf.frame;
}

mmc::FullTocDescriptor Point(std::uint8_t session, std::uint8_t adr, std::uint8_t control,
                             std::uint8_t point, Msf at, Msf pointAt) {
    mmc::FullTocDescriptor descriptor{};
    descriptor.session = session;
    descriptor.adrControl = AdrControl(adr, control);
    descriptor.point = point;
    descriptor.minute = at.minute;
    descriptor.second = at.second;
    descriptor.frame = at.frame;
    descriptor.pMinute = pointAt.minute;
    descriptor.pSecond = pointAt.second;
    descriptor.pFrame = pointAt.frame;
    return descriptor;
}

}  // namespace

CommandReply ReadTocSessionInfo(const DriveDescription& drive, Cdb cdb) {
    const DiscDescription& disc = *drive.disc;
    const std::uint8_t last = LastSession(disc);
    const TocTrack& first = *TracksOf(disc, last).first;
    mmc::SessionInfoHeader header{};
    header.dataLength.Set(sizeof(header) - 2 + sizeof(mmc::SessionInfoDescriptor));
    header.firstSession = 1;
    header.lastSession = last;
    mmc::SessionInfoDescriptor descriptor{};
    descriptor.adrControl = AdrControl(mmc::kAdrPosition, first.control);
    descriptor.firstTrackInLast = first.number;
    descriptor.address = AddressOf(first.start, (cdb[1] & mmc::kReadTocMsfBit) != 0);
    CommandReply reply{Good(), {}};
    Append(reply.data, header);
    Append(reply.data, descriptor);
    return reply;
}

// The Q entries of every session's lead-in, as the drive read them: in binary, never in BCD,
// and whatever the MSF bit says.
CommandReply ReadTocFullToc(const DriveDescription& drive, Cdb /*cdb*/) {
    const DiscDescription& disc = *drive.disc;
    const std::uint8_t last = LastSession(disc);
    std::vector<mmc::FullTocDescriptor> points;
    for (std::uint8_t session = 1; session <= last; ++session) {
        const SessionTracks tracks = TracksOf(disc, session);
        const std::uint8_t control = tracks.first->control;
        points.push_back(Point(session, mmc::kAdrPosition, control, mmc::kPointFirstTrack, {},
                               {tracks.first->number, kDiscTypeCdDaOrCdRom, 0}));
        points.push_back(Point(session, mmc::kAdrPosition, tracks.last->control,
                               mmc::kPointLastTrack, {}, {tracks.last->number, 0, 0}));
        points.push_back(Point(session, mmc::kAdrPosition, tracks.last->control, mmc::kPointLeadOut,
                               {}, SessionLeadOut(disc, session)));
        for (const TocTrack* track = tracks.first; track <= tracks.last; ++track) {
            points.push_back(
                Point(session, mmc::kAdrPosition, track->control, track->number, {}, track->start));
        }
        if (session < last) {
            // The next session's program area starts with its first track's pregap.
            const Msf next =
                Msf::FromFrames(TracksOf(disc, session + 1).first->start.Frames() - kLeadInFrames);
            points.push_back(Point(session, kAdrNextSession, control, mmc::kPointNextSession, next,
                                   kLastPossibleLeadOut));
        }
    }
    mmc::FullTocHeader header{};
    header.dataLength.Set(
        static_cast<std::uint16_t>(sizeof(header) - 2 + points.size() * sizeof(points[0])));
    header.firstSession = 1;
    header.lastSession = last;
    CommandReply reply{Good(), {}};
    Append(reply.data, header);
    for (const mmc::FullTocDescriptor& point : points) {
        Append(reply.data, point);
    }
    return reply;
}

CommandReply ReadDiscInformation(const DriveDescription& drive, Cdb cdb) {
    if ((cdb[1] & 0x07) != mmc::kDiscInformationStandard) {
        return Refuse(kInvalidField);  // track resources and POW resources are not emulated
    }
    const DiscDescription& disc = *drive.disc;
    const std::uint8_t last = LastSession(disc);
    const SessionTracks lastTracks = TracksOf(disc, last);
    mmc::DiscInformation information{};
    information.length.Set(sizeof(information) - 2);
    information.firstTrack = disc.tracks.front().number;
    information.discType = kDiscTypeCdDaOrCdRom;
    if (disc.complete) {
        // The last session is complete (3), and no lead-in or lead-out is still to come.
        information.statusFlags =
            static_cast<std::uint8_t>(0x03 << mmc::kLastSessionShift | mmc::kDiscStatusComplete);
        information.sessionsLow = last;
        information.firstTrackInLastLow = lastTracks.first->number;
        information.lastTrackInLastLow = lastTracks.last->number;
        information.lastLeadInStart.Set(0xFFFFFFFF);
        information.lastPossibleLeadOutStart.Set(0xFFFFFFFF);
    } else {
        // An open disc counts the empty session still to be written (state 0), whose first
        // track is the next number; its lead-in would follow the last lead-out.
        const auto next = static_cast<std::uint8_t>(disc.tracks.back().number + 1);
        information.statusFlags = mmc::kDiscStatusIncomplete;
        information.sessionsLow = static_cast<std::uint8_t>(last + 1);
        information.firstTrackInLastLow = next;
        information.lastTrackInLastLow = next;
        information.lastLeadInStart.Set(
            MsfField(Msf::FromFrames(disc.leadOut.Frames() + kSessionLeadOutFrames)));
        information.lastPossibleLeadOutStart.Set(MsfField(kLastPossibleLeadOut));
    }
    if (disc.erasable) {
        information.statusFlags |= mmc::kDiscErasableBit;
    }
    CommandReply reply{Good(), {}};
    Append(reply.data, information);
    return reply;
}

}  // namespace shim::handlers
