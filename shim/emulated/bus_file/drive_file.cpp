// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/bus_file/drive_file.h"

#include "shim/emulated/drive/command_table.h"
#include "shim/emulated/media/bounded_file.h"
#include "text/hex_text.h"
#include "wire/srb.h"

namespace shim {
namespace {

using Json = nlohmann::json;

// 24 hours is 86,400,000 ms, the upper bound for becomingReadyMs and for latencyMs, both the
// drive's own and that of a single command.
constexpr std::int64_t kMaxLatencyMs = std::int64_t{24} * 60 * 60 * 1000;
constexpr std::size_t kMaxReplyBytes = 0xFFFF;  // what a 16-bit allocation length can ask for
// Bounds the text, not the bytes it spells: 65,535 bytes written as two digits and a space each
// take 196,605 characters, well within this 1,048,576.
constexpr std::size_t kMaxHexFileBytes = 1 << 20;

std::string DefaultProduct(std::uint8_t deviceType) {
    switch (deviceType) {
        case 0x00:
            return "DISK";
        case 0x01:
            return "TAPE";
        case 0x03:
            return "PROCESSOR";
        case aspi::DTYPE_CDROM:
            return "CD-ROM";
        default:
            return "DEVICE";
    }
}

// resize cuts as well as pads, so callers must not pass more than `length` characters if they want
// them kept. "DISK" at 16 becomes the four letters and twelve spaces.
std::string Padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

// An empty result means either that the key is absent or that the file could not be read or
// parsed. Only the LoadFault behind `reader` tells the two apart.
std::optional<std::vector<std::uint8_t>> ReadHexReply(ObjectReader& reader, std::string_view key,
                                                      const DriveContext& context) {
    const std::optional<std::string> name = reader.Path(key);
    if (!name) {
        return std::nullopt;
    }
    const std::filesystem::path path = ResolveBeside(context.busFile, *name);
    auto text = ReadBoundedFile(path, kMaxHexFileBytes);
    if (const auto* reason = std::get_if<std::string>(&text)) {
        reader.Fail(key, path.string() + " " + *reason);
        return std::nullopt;
    }
    auto bytes = text::ParseHexText(std::get<std::vector<std::uint8_t>>(text), kMaxReplyBytes);
    if (const auto* reason = std::get_if<std::string>(&bytes)) {
        reader.Fail(key, path.string() + ": " + *reason);
        return std::nullopt;
    }
    return std::get<std::vector<std::uint8_t>>(std::move(bytes));
}

// Each field has its own fallback, so an empty object is already a complete failure: SS_ERR, host
// status 0, check condition, and sense 0/0/0. After a fault the struct is still returned, filled
// with fallbacks.
CommandFailure ReadFailure(const Json& value, const std::string& pointer, LoadFault& fault) {
    ObjectReader reader(value, pointer, fault);
    CommandFailure failure;
    failure.status = static_cast<std::uint8_t>(reader.Integer("status", 0, 255, aspi::SS_ERR));
    // The range above has to start at 0 for this message to be reached; a value such as 256 is
    // refused by Integer, which then returns SS_ERR and passes this test.
    if (failure.status == aspi::SS_PENDING) {
        reader.Fail("status", "0 is pending, which a completion never is");
    }
    failure.haStat = static_cast<std::uint8_t>(reader.Integer("haStat", 0, 255, 0));
    failure.targStat =
        static_cast<std::uint8_t>(reader.Integer("targStat", 0, 255, aspi::STATUS_CHKCOND));
    // The sense key is a four-bit field, hence 15 where the other codes go up to 255.
    failure.sense.key = static_cast<std::uint8_t>(reader.Integer("senseKey", 0, 15, 0));
    failure.sense.asc = static_cast<std::uint8_t>(reader.Integer("asc", 0, 255, 0));
    failure.sense.ascq = static_cast<std::uint8_t>(reader.Integer("ascq", 0, 255, 0));
    reader.RejectUnknownKeys();
    return failure;
}

CommandBehaviour ReadBehaviour(const Json& value, const std::string& pointer, LoadFault& fault,
                               const DriveContext& context) {
    ObjectReader reader(value, pointer, fault);
    CommandBehaviour behaviour;
    // The guard keeps an absent key apart from an explicit 0: without it, silence would overwrite
    // the initial latency with 0. Has does not mark the key as known, but the Integer call inside
    // does.
    if (reader.Has("latencyMs")) {
        behaviour.latency =
            std::chrono::milliseconds(reader.Integer("latencyMs", 0, kMaxLatencyMs, 0));
    }
    behaviour.signalEvent = reader.Bool("signalEvent", true);
    behaviour.neverComplete = reader.Bool("neverComplete", false);
    if (reader.Has("replyBytes")) {
        behaviour.replyLengthBytes =
            static_cast<std::uint32_t>(reader.Integer("replyBytes", 0, kMaxReplyBytes, 0));
    }
    behaviour.reply = ReadHexReply(reader, "replyHex", context);
    // A JSON null is still a present value here, so "fail": null reaches ReadFailure and is
    // refused as not being an object.
    if (const Json* fail = reader.Take("fail"); fail != nullptr) {
        behaviour.failure = ReadFailure(*fail, reader.PointerOf("fail"), fault);
    }
    reader.RejectUnknownKeys();
    return behaviour;
}

// The command table decides which keys are accepted, so a row that gains a behaviourKey becomes
// configurable without a change here.
void ReadCommands(const Json& value, const std::string& pointer, LoadFault& fault,
                  const DriveContext& context, DriveDescription& drive) {
    ObjectReader reader(value, pointer, fault);
    for (const CommandRow& row : CommandTable()) {
        // Such a row cannot be configured. Skipping it before Take also keeps the empty key from
        // counting as known.
        if (row.behaviourKey.empty()) {
            continue;
        }
        if (const Json* behaviour = reader.Take(row.behaviourKey); behaviour != nullptr) {
            // The command's numeric value is the index, so drive.behaviour needs a slot for every
            // row that has a key.
            drive.behaviour[static_cast<std::size_t>(row.command)] =
                ReadBehaviour(*behaviour, reader.PointerOf(row.behaviourKey), fault, context);
        }
    }
    reader.RejectUnknownKeys();
}

}  // namespace

DriveDescription ReadDrive(const Json* value, std::uint8_t deviceType, const std::string& pointer,
                           LoadFault& fault, const DriveContext& context) {
    DriveDescription drive;
    drive.deviceType = deviceType;
    drive.vendor = Padded("EMULATED", 8);
    drive.product = Padded(DefaultProduct(deviceType), 16);
    drive.revision = Padded("1.00", 4);
    drive.removable = deviceType == aspi::DTYPE_CDROM ? 0x80 : 0x00;
    if (value == nullptr) {
        return drive;
    }
    ObjectReader reader(*value, pointer, fault);
    // Fields shorter than their width are padded with spaces, as drives pad them.
    drive.vendor = Padded(reader.Text("vendor", 8).value_or(drive.vendor), 8);
    drive.product = Padded(reader.Text("product", 16).value_or(drive.product), 16);
    drive.revision = Padded(reader.Text("revision", 4).value_or(drive.revision), 4);
    if (const Json* removable = reader.Take("removable"); removable != nullptr) {
        if (removable->is_boolean()) {
            drive.removable = removable->get<bool>() ? 0x80 : 0x00;
        } else {
            // The whole byte, so that a bus file can also give 0x01 (a type modifier).
            drive.removable = static_cast<std::uint8_t>(reader.Integer("removable", 0, 255, 0));
        }
    }
    drive.strict = reader.Bool("strict", true);
    drive.latency = std::chrono::milliseconds(
        reader.Integer("latencyMs", 0, kMaxLatencyMs, drive.latency.count()));
    drive.unitAttentionOnLoad = reader.Bool("unitAttentionOnLoad", false);
    drive.becomingReady =
        std::chrono::milliseconds(reader.Integer("becomingReadyMs", 0, kMaxLatencyMs, 0));
    if (deviceType == aspi::DTYPE_CDROM) {
        drive.capabilities = ReadDriveCapabilities(reader);
    }
    if (const Json* commands = reader.Take("commands"); commands != nullptr) {
        ReadCommands(*commands, reader.PointerOf("commands"), fault, context, drive);
    }
    if (const Json* disc = reader.Take("disc"); disc != nullptr && !disc->is_null()) {
        if (deviceType != aspi::DTYPE_CDROM) {
            reader.Fail("disc", "only a CD-ROM device (type 5) takes a disc");
        } else {
            drive.disc = ReadDisc(*disc, reader.PointerOf("disc"), fault, context);
        }
    }
    reader.RejectUnknownKeys();
    return drive;
}

}  // namespace shim
