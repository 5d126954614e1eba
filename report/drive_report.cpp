// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/drive_report.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "readers/capabilities_reader.h"
#include "readers/cdbs.h"
#include "readers/cdtext_blocks_reader.h"
#include "readers/configuration_reader.h"
#include "readers/identity_reader.h"
#include "readers/subchannel_reader.h"
#include "report/disc_ids.h"
#include "wire/mmc_session_layouts.h"

namespace report {
namespace {

// The value, or nothing and the failure in the drive's errors under the command's name.
template <typename Value>
std::optional<Value> Take(readers::ReadResult<Value> result, std::string_view command,
                          std::vector<Failure>& errors) {
    if (auto* failure = std::get_if<readers::ReadFailure>(&result)) {
        errors.push_back(Failure{std::string(command), std::move(failure->text), failure->refused});
        return std::nullopt;
    }
    return std::get<Value>(std::move(result));
}

// Fields are padded with spaces to their width; the padding is no part of the name.
std::string TrimmedEnd(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The session of each track: named by the full TOC, or told from where the last session starts
// when the disc has at most two, or from a disc of one session.
std::optional<int> SessionOf(int track, const DiscReadings& readings) {
    if (readings.fullToc) {
        const auto found = readings.fullToc->trackSessions.find(track);
        return found == readings.fullToc->trackSessions.end() ? std::nullopt
                                                              : std::optional(found->second);
    }
    if (const auto& info = readings.sessionInfo) {
        if (track >= info->firstTrackInLast) {
            return info->lastSession;
        }
        if (info->lastSession - info->firstSession <= 1) {
            return info->firstSession;
        }
    }
    if (readings.information && readings.information->sessions == 1) {
        return 1;
    }
    return std::nullopt;
}

void ReadIdentity(aspi::CommandContext& context, aspi::DeviceLocation location,
                  DriveReport& drive) {
    auto inquiry = readers::SendForReply(context, location, readers::kInquiry,
                                         sizeof(readers::InquiryReply), "Inquiry: error in IO");
    const auto bytes = Take(std::move(inquiry), "INQUIRY", drive.errors);
    if (!bytes) {
        return;
    }
    readers::InquiryReply reply{};
    std::memcpy(&reply, bytes->data(), std::min(bytes->size(), sizeof(reply)));
    const readers::Identity identity =
        readers::DecodeIdentity(reply, aspi::CommandOutcome{.status = aspi::SS_COMP});
    drive.vendor = TrimmedEnd(identity.vendor);
    drive.product = TrimmedEnd(identity.product);
    drive.revision = TrimmedEnd(identity.revision);
    drive.removable = identity.removable == "yes";
}

void ReadAbilities(aspi::CommandContext& context, aspi::DeviceLocation location,
                   DriveReport& drive) {
    if (const auto profiles =
            Take(readers::ReadProfiles(context, location), "GET CONFIGURATION", drive.errors)) {
        drive.profile = readers::ProfileName(profiles->current);
        drive.profiles.emplace();
        for (const std::uint16_t profile : profiles->all) {
            drive.profiles->push_back(readers::ProfileName(profile));
        }
    }
    if (const auto caps = Take(readers::ReadCapabilities(context, location), "MODE SENSE page 2Ah",
                               drive.errors)) {
        drive.reads = caps->reads;
        drive.writes = caps->writes;
        drive.maxReadSpeedKBps = caps->maxReadSpeedKBps;
        drive.bufferKiB = caps->bufferKiB;
    }
}

void ReadCodes(aspi::CommandContext& context, aspi::DeviceLocation location, DiscReport& disc,
               std::vector<Failure>& errors) {
    if (const auto mcn =
            Take(readers::ReadMcn(context, location), "READ SUB-CHANNEL MCN", errors)) {
        disc.mcn = *mcn;
    } else if (errors.back().refused) {
        // A drive without READ SUB-CHANNEL would refuse each track the same way.
        return;
    }
    // Data tracks have no ISRC.
    for (TrackReport& track : disc.tracks) {
        if (track.data) {
            continue;
        }
        if (const auto isrc =
                Take(readers::ReadIsrc(context, location, track.number),
                     "READ SUB-CHANNEL ISRC track " + std::to_string(track.number), errors)) {
            track.isrc = *isrc;
        } else if (errors.back().refused) {
            return;
        }
    }
}

}  // namespace

DiscReport AssembleDisc(const DiscReadings& readings) {
    const readers::TrackList& list = readings.list;
    DiscReport disc;
    disc.firstTrack = list.firstTrack;
    disc.lastTrack = list.lastTrack;
    disc.leadOut = list.leadOut;
    if (const auto& info = readings.information) {
        disc.status = info->status;
        disc.erasable = info->erasable;
        disc.sessions = info->sessions;
    } else if (readings.fullToc) {
        disc.sessions = readings.fullToc->lastSession;
    } else if (readings.sessionInfo) {
        disc.sessions = readings.sessionInfo->lastSession;
    }
    for (std::size_t k = 0; k < list.tracks.size(); ++k) {
        const readers::TocTrack& toc = list.tracks[k];
        TrackReport track;
        track.number = toc.number;
        track.session = SessionOf(toc.number, readings);
        track.start = toc.start;
        track.data = (toc.control & mmc::kControlData) != 0;
        track.copyPermitted = (toc.control & mmc::kControlCopyPermitted) != 0;
        if (!track.data) {
            track.preEmphasis = (toc.control & mmc::kControlPreEmphasis) != 0;
            track.fourChannel = (toc.control & mmc::kControlFourChannel) != 0;
        }
        const bool last = k + 1 == list.tracks.size();
        const std::optional<int> nextSession =
            last ? std::nullopt : SessionOf(list.tracks[k + 1].number, readings);
        if (last) {
            track.length = list.leadOut - toc.start;
        } else if (track.session && nextSession && *track.session == *nextSession) {
            track.length = list.tracks[k + 1].start - toc.start;
        } else if (readings.fullToc && track.session) {
            const auto& ends = readings.fullToc->sessionEnds;
            if (const auto end = ends.find(*track.session);
                end != ends.end() && end->second >= toc.start) {
                track.length = end->second - toc.start;
            }
        }
        disc.tracks.push_back(track);
    }
    return disc;
}

namespace {

// The tracks' pregaps and index points and a hidden first track, from the gap search; the
// tracks that begin a later session by the sessions known.
void ReadGaps(aspi::CommandContext& context, aspi::DeviceLocation location,
              const readers::TrackList& list, DiscReport& disc, std::vector<Failure>& errors) {
    std::vector<int> sessionStarts;
    for (std::size_t i = 1; i < disc.tracks.size(); ++i) {
        const auto& before = disc.tracks[i - 1].session;
        const auto& session = disc.tracks[i].session;
        if (before && session && *session > *before) {
            sessionStarts.push_back(disc.tracks[i].number);
        }
    }
    const auto search =
        Take(readers::SearchGaps(context, location, list, sessionStarts), "READ CD", errors);
    if (!search) {
        return;
    }
    for (std::size_t i = 0; i < disc.tracks.size() && i < search->tracks.size(); ++i) {
        disc.tracks[i].pregap = search->tracks[i].pregap;
        disc.tracks[i].indexes = search->tracks[i].indexes;
    }
    disc.hiddenTrack = search->hiddenTrack;
    disc.gapSearch = GapSearchCost{search->commands, search->sectors};
}

}  // namespace

DriveReport ReadDriveReport(aspi::CommandContext& context, aspi::DeviceLocation location,
                            bool searchGaps) {
    DriveReport drive;
    drive.adapter = location.adapter;
    drive.target = location.target;
    drive.lun = location.lun;
    ReadIdentity(context, location, drive);
    ReadAbilities(context, location, drive);

    auto list = Take(readers::ReadTrackList(context, location), "READ TOC", drive.errors);
    if (!list) {
        return drive;
    }
    DiscReadings readings{std::move(*list), {}, {}, {}};
    readings.information = Take(readers::ReadDiscInformation(context, location),
                                "READ DISC INFORMATION", drive.errors);
    readings.fullToc =
        Take(readers::ReadFullToc(context, location), "READ TOC format 2", drive.errors);
    if (!readings.fullToc) {
        readings.sessionInfo =
            Take(readers::ReadSessionInfo(context, location), "READ TOC format 1", drive.errors);
    }
    DiscReport disc = AssembleDisc(readings);
    ReadCodes(context, location, disc, drive.errors);
    if (searchGaps) {
        ReadGaps(context, location, readings.list, disc, drive.errors);
    }
    disc.ids = ComputeDiscIds(disc);
    disc.cdText =
        Take(readers::ReadCdTextBlocks(context, location), "READ TOC format 5", drive.errors);
    drive.disc = std::move(disc);
    return drive;
}

}  // namespace report
