// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/drive_report.h"

#include <algorithm>
#include <string_view>

#include "aspi/command_labels.h"
#include "readers/capabilities_reader.h"
#include "readers/cd_text_blocks_reader.h"
#include "readers/cdbs.h"
#include "readers/configuration_reader.h"
#include "readers/identity_reader.h"
#include "readers/subchannel_reader.h"
#include "readers/unit_ready_reader.h"
#include "report/disc_ids.h"
#include "wire/mmc_session_layouts.h"

namespace report {
namespace {

// The value, or nothing and the failure in the drive's errors under the command's name.
template <typename Value>
std::optional<Value> Take(readers::ReadResult<Value> result, std::string_view command,
                          std::vector<Failure>& errors) {
    // A failure adds exactly one entry, so a caller that gets nothing back can read this command's
    // failure from errors.back(), as ReadCodes does.
    if (auto* failure = std::get_if<readers::ReadFailure>(&result)) {
        errors.push_back(Failure{std::string(command), std::move(failure->text), failure->refused});
        return std::nullopt;
    }
    return std::get<Value>(std::move(result));
}

// Fields are padded to their width with spaces, or NUL bytes by some drives; the padding is no
// part of the name.
std::string TrimmedEnd(std::string text) {
    text.erase(text.find_last_not_of(std::string_view(" \0", 2)) + 1);
    return text;
}

// The session of each track: named by the full TOC, or told from where the last session starts
// when the disc has at most two, or from a disc of one session.
std::optional<int> SessionOf(int track, const DiscReadings& readings) {
    // The full TOC is final when present: a track it does not name has no known session, and the
    // weaker sources below are not tried.
    if (readings.fullToc) {
        const auto found = readings.fullToc->trackSessions.find(track);
        return found == readings.fullToc->trackSessions.end() ? std::nullopt
                                                              : std::optional(found->second);
    }
    if (const auto& info = readings.sessionInfo) {
        // Track numbers rise from session to session, so one comparison finds the last session.
        // With sessions 1 and 2 and track 11 opening the last, track 11 is in session 2 and track
        // 10 in session 1.
        if (track >= info->firstTrackInLast) {
            return info->lastSession;
        }
        // With three sessions or more, a track before the last one could be in any of the earlier
        // ones, so no session is named from this source.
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
    const auto inquiry =
        Take(readers::ReadInquiry(context, location), aspi::kInquiryLabel.name, drive.errors);
    if (!inquiry) {
        return;
    }
    drive.vendor = TrimmedEnd(readers::FieldText(inquiry->vendor));
    drive.product = TrimmedEnd(readers::FieldText(inquiry->product));
    drive.revision = TrimmedEnd(readers::FieldText(inquiry->revision));
    // The RMB bit alone: a fixed drive with a device-type modifier is not removable.
    drive.removable = inquiry->removable;
}

void ReadProfilesAndCapabilities(aspi::CommandContext& context, aspi::DeviceLocation location,
                                 DriveReport& drive) {
    if (const auto profiles = Take(readers::ReadProfiles(context, location),
                                   aspi::kGetConfigurationLabel.name, drive.errors)) {
        drive.profile = readers::ProfileName(profiles->current);
        drive.profiles.emplace();
        for (const std::uint16_t profile : profiles->all) {
            drive.profiles->push_back(readers::ProfileName(profile));
        }
    }
    if (const auto caps = Take(readers::ReadCapabilities(context, location),
                               aspi::kModeSenseCapabilitiesLabel.name, drive.errors)) {
        drive.reads = caps->reads;
        drive.writes = caps->writes;
        drive.maxReadSpeedKBps = caps->maxReadSpeedKBps;
        drive.bufferKiB = caps->bufferKiB;
    }
}

bool ReportsNoReading(const DriveReport& drive, std::string_view what) {
    return drive.reads &&
           std::find(drive.reads->begin(), drive.reads->end(), what) == drive.reads->end();
}

// A READ SUB-CHANNEL that the link failed, with no word from the drive, is taken as the drive
// (or its bridge) not having the command when the drive says it cannot read the code, or when
// it answers right after: the link is sound, so the command was what failed.
void TakeTransportFailureAsRefusal(aspi::CommandContext& context, aspi::DeviceLocation location,
                                   const DriveReport& drive, std::string_view ability,
                                   Failure& failure) {
    if (!ReportsNoReading(drive, ability)) {
        const auto ready = readers::SendForReply(context, location, readers::kTestUnitReady, 0,
                                                 aspi::kTestUnitReadyLabel);
        if (std::holds_alternative<readers::ReadFailure>(ready)) {
            return;
        }
        failure.text += ", and the drive answers TEST UNIT READY right after";
    } else {
        failure.text += " on a drive that reports no " + std::string(ability) + " reading";
    }
    failure.refused = true;
}

// The code, none, or nothing and the failure in the drive's errors; a failure the link gave is
// judged as above.
std::optional<std::optional<std::string>> TakeCode(
    aspi::CommandContext& context, aspi::DeviceLocation location, const DriveReport& drive,
    readers::ReadResult<std::optional<std::string>> result, std::string command,
    std::string_view ability, std::vector<Failure>& errors) {
    if (auto* failure = std::get_if<readers::ReadFailure>(&result)) {
        errors.push_back(Failure{std::move(command), std::move(failure->text), failure->refused});
        if (failure->transportFailed) {
            TakeTransportFailureAsRefusal(context, location, drive, ability, errors.back());
        }
        return std::nullopt;
    }
    return std::get<std::optional<std::string>>(std::move(result));
}

void ReadCodes(aspi::CommandContext& context, aspi::DeviceLocation location,
               const DriveReport& drive, DiscReport& disc, std::vector<Failure>& errors) {
    if (const auto mcn = TakeCode(context, location, drive, readers::ReadMcn(context, location),
                                  std::string(aspi::kReadMcnLabel.name), "UPC", errors)) {
        disc.mcn = *mcn;
        disc.mcnAnswered = true;
    } else if (errors.back().refused) {
        // A drive without READ SUB-CHANNEL would refuse each track the same way.
        return;
    }
    // Data tracks have no ISRC.
    for (TrackReport& track : disc.tracks) {
        if (track.data) {
            continue;
        }
        if (const auto isrc = TakeCode(
                context, location, drive, readers::ReadIsrc(context, location, track.number),
                std::string(aspi::kReadIsrcLabel.name) + " track " + std::to_string(track.number),
                "ISRC", errors)) {
            track.isrc = *isrc;
            track.isrcAnswered = true;
        } else if (errors.back().refused) {
            return;
        }
    }
}

// A drive refuses READ TOC format 5 for a disc without CD-TEXT; one that answers with the plain
// TOC does not have the format, which leaves the CD-TEXT unknown.
void ReadCdText(aspi::CommandContext& context, aspi::DeviceLocation location, DiscReport& disc,
                std::vector<Failure>& errors) {
    constexpr std::string_view kCommand = aspi::kReadCdTextLabel.name;
    auto result = readers::ReadCdTextBlocks(context, location);
    if (auto* failure = std::get_if<readers::ReadFailure>(&result)) {
        if (failure->refused && !failure->otherFormat) {
            disc.cdText.emplace();
            return;
        }
        errors.push_back(
            Failure{std::string(kCommand), std::move(failure->text), failure->refused});
        return;
    }
    auto& text = std::get<readers::CdText>(result);
    for (std::string& damage : text.damage) {
        errors.push_back(Failure{std::string(kCommand), std::move(damage), false});
    }
    disc.cdText = std::move(text.blocks);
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
    }
    // Without the disc information's count, the TOC's last session where it shows one.
    if (!disc.sessions && readings.fullToc) {
        disc.sessions = readings.fullToc->lastSession;
    } else if (!disc.sessions && readings.sessionInfo) {
        disc.sessions = readings.sessionInfo->lastSession;
    }
    for (std::size_t k = 0; k < list.tracks.size(); ++k) {
        const readers::TrackListEntry& toc = list.tracks[k];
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
    ReadProfilesAndCapabilities(context, location, drive);

    auto list =
        Take(readers::ReadTrackList(context, location), aspi::kReadTocLabel.name, drive.errors);
    if (!list) {
        return drive;
    }
    DiscReadings readings{std::move(*list), {}, {}, {}};
    readings.information = Take(readers::ReadDiscInformation(context, location),
                                aspi::kReadDiscInformationLabel.name, drive.errors);
    readings.fullToc =
        Take(readers::ReadFullToc(context, location), aspi::kReadFullTocLabel.name, drive.errors);
    if (!readings.fullToc) {
        readings.sessionInfo = Take(readers::ReadSessionInfo(context, location),
                                    aspi::kReadSessionInfoLabel.name, drive.errors);
    }
    DiscReport disc = AssembleDisc(readings);
    ReadCodes(context, location, drive, disc, drive.errors);
    if (searchGaps) {
        ReadGaps(context, location, readings.list, disc, drive.errors);
    }
    disc.ids = ComputeDiscIds(disc);
    ReadCdText(context, location, disc, drive.errors);
    drive.disc = std::move(disc);
    return drive;
}

ListedDrive ReadListedDrive(aspi::CommandContext& context, aspi::DeviceLocation location) {
    DriveReport identity;
    ReadIdentity(context, location, identity);
    ListedDrive drive{location.adapter, location.target, location.lun};
    drive.vendor = std::move(identity.vendor);
    drive.product = std::move(identity.product);
    drive.revision = std::move(identity.revision);
    drive.errors = std::move(identity.errors);
    drive.discIn = Take(readers::ReadDiscPresent(context, location), aspi::kTestUnitReadyLabel.name,
                        drive.errors);
    return drive;
}

}  // namespace report
