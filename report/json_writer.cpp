// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/json_writer.h"

#include <nlohmann/json.hpp>

#include "readers/cdtext_languages.h"

namespace report {
namespace {

using nlohmann::json;

template <typename Value>
json Nullable(const std::optional<Value>& value) {
    return value ? json(*value) : json(nullptr);
}

json FieldsJson(const readers::CdTextFields& fields, const char* codeName) {
    return {
        {"title", Nullable(fields.title)},           {"performer", Nullable(fields.performer)},
        {"songwriter", Nullable(fields.songwriter)}, {"composer", Nullable(fields.composer)},
        {"arranger", Nullable(fields.arranger)},     {"message", Nullable(fields.message)},
        {codeName, Nullable(fields.code)},
    };
}

json CdTextJson(const readers::CdTextBlock& block) {
    json album = FieldsJson(block.album, "upc");
    album.erase("upc");
    json tracks = json::array();
    for (const readers::CdTextTrack& track : block.tracks) {
        json entry = FieldsJson(track.fields, "isrc");
        entry["number"] = track.number;
        tracks.push_back(std::move(entry));
    }
    json genre = nullptr;
    if (block.genre) {
        genre = {
            {"code", block.genre->code}, {"name", block.genre->name}, {"text", block.genre->text}};
    }
    return {
        {"block", block.block},
        {"language",
         block.languageCode ? json(readers::LanguageName(*block.languageCode)) : json(nullptr)},
        {"languageCode", Nullable(block.languageCode)},
        {"characterCode", readers::CharacterCodeName(block.characterCode)},
        {"album", std::move(album)},
        {"tracks", std::move(tracks)},
        {"genre", std::move(genre)},
        {"discId", Nullable(block.discId)},
        {"upc", Nullable(block.album.code)},
    };
}

json TrackJson(const TrackReport& track) {
    return {
        {"number", track.number},
        {"session", Nullable(track.session)},
        {"start", track.start},
        {"length", Nullable(track.length)},
        {"type", track.data ? "data" : "audio"},
        {"preEmphasis", Nullable(track.preEmphasis)},
        {"copyPermitted", track.copyPermitted},
        {"fourChannel", Nullable(track.fourChannel)},
        {"isrc", Nullable(track.isrc)},
    };
}

json DiscJson(const DiscReport& disc) {
    json tracks = json::array();
    for (const TrackReport& track : disc.tracks) {
        tracks.push_back(TrackJson(track));
    }
    json cdText = nullptr;
    if (disc.cdText) {
        cdText = json::array();
        for (const readers::CdTextBlock& block : *disc.cdText) {
            cdText.push_back(CdTextJson(block));
        }
    }
    return {
        {"status", Nullable(disc.status)},
        {"erasable", Nullable(disc.erasable)},
        {"sessions", Nullable(disc.sessions)},
        {"firstTrack", disc.firstTrack},
        {"lastTrack", disc.lastTrack},
        {"leadOut", disc.leadOut},
        {"mcn", Nullable(disc.mcn)},
        {"musicbrainzId", disc.ids ? json(disc.ids->musicbrainzId) : json(nullptr)},
        {"musicbrainzUrl", disc.ids ? json(disc.ids->musicbrainzUrl) : json(nullptr)},
        {"freedbId", disc.ids ? json(disc.ids->freedbId) : json(nullptr)},
        {"tracks", std::move(tracks)},
        {"cdText", std::move(cdText)},
    };
}

json DriveJson(const DriveReport& drive) {
    json errors = json::array();
    for (const Failure& failure : drive.errors) {
        errors.push_back(
            {{"command", failure.command}, {"text", failure.text}, {"refused", failure.refused}});
    }
    return {
        {"adapter", drive.adapter},
        {"target", drive.target},
        {"lun", drive.lun},
        {"kernelAddress", Nullable(drive.kernelAddress)},
        {"vendor", Nullable(drive.vendor)},
        {"product", Nullable(drive.product)},
        {"revision", Nullable(drive.revision)},
        {"removable", Nullable(drive.removable)},
        {"profile", Nullable(drive.profile)},
        {"profiles", Nullable(drive.profiles)},
        {"reads", Nullable(drive.reads)},
        {"writes", Nullable(drive.writes)},
        {"maxReadSpeedKBps", Nullable(drive.maxReadSpeedKBps)},
        {"bufferKiB", Nullable(drive.bufferKiB)},
        {"disc", drive.disc ? DiscJson(*drive.disc) : json(nullptr)},
        {"errors", std::move(errors)},
    };
}

}  // namespace

std::string WriteJson(const std::vector<DriveReport>& drives) {
    json all = json::array();
    for (const DriveReport& drive : drives) {
        all.push_back(DriveJson(drive));
    }
    const json document = {{"drives", std::move(all)}};
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace report
