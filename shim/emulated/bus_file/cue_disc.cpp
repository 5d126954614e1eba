// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/bus_file/cue_disc.h"

#include "shim/emulated/media/cd_text_encoder.h"
#include "shim/emulated/media/cd_text_file.h"
#include "shim/emulated/media/cue_sheet.h"
#include "shim/emulated/media/index_points.h"
#include "text/escape.h"

namespace shim {

// Loads a sheet, copies its tracks and codes into a disc, then settles the two things that may
// come from elsewhere: the lead-out and the CD-TEXT. Each has a fixed order of sources, and the
// first one present is used. A fault in the sheet, the lead-out or a CD-TEXT file ends the reading
// with a line of text, while notices of the sheet and texts that cannot be encoded are only
// reported.
std::variant<DiscDescription, std::string> ReadCueSheetDisc(const std::filesystem::path& cue,
                                                            const CueDiscSettings& settings,
                                                            const DriveContext& context) {
    // Kept unescaped, so that each message escapes it exactly once.
    const std::string sheetName = "CUE sheet " + cue.string() + ": ";
    auto loaded = LoadCueSheet(cue);
    if (const auto* reason = std::get_if<std::string>(&loaded)) {
        // Already one line, escaped: escaped again, a backslash of the sheet would show doubled.
        return text::EscapedForOutput(sheetName) + *reason;
    }
    // Not const, because the form of the texts is written into the sheet further down.
    CueDisc& sheet = std::get<CueDisc>(loaded);
    for (const std::string& notice : sheet.notices) {
        context.notices << "ASPIshim: "
                        << text::EscapedForOutput(context.where + ": " + sheetName + notice)
                        << "; served as it holds\n";
    }
    DiscDescription disc;
    disc.tracks = sheet.tracks;
    disc.sessionLeadOuts = sheet.sessionLeadOuts;
    disc.mcn = sheet.mcn;
    // The sheet's own lead-out wins; one from the settings is then neither used nor checked.
    if (sheet.leadOut) {
        disc.leadOut = *sheet.leadOut;
    } else if (settings.leadOut) {
        disc.leadOut = *settings.leadOut;
        // An equal position is refused too, as the last index would then hold no frame.
        if (settings.leadOut->Frames() <= LastIndexFrames(disc.tracks.back())) {
            return text::EscapedForOutput(
                sheetName + "the leadOut of the bus file comes before the start of the last track");
        }
    } else {
        return text::EscapedForOutput(sheetName + sheet.leadOutFault +
                                      std::string(settings.withoutLeadOut));
    }
    // The bus file's CD-TEXT file comes first, then the sheet's CDTEXTFILE, then its texts.
    const std::optional<std::filesystem::path> textFile =
        settings.cdTextFile ? settings.cdTextFile : sheet.cdTextFile;
    if (textFile) {
        auto reply = LoadCdTextFile(*textFile);
        if (const auto* reason = std::get_if<std::string>(&reply)) {
            // A named file that fails costs the whole disc; the sheet's own texts are not tried in
            // its place.
            return text::EscapedForOutput("CD-TEXT file " + textFile->string() + ": " + *reason);
        }
        disc.cdTextReply = std::get<std::vector<std::uint8_t>>(std::move(reply));
        // Returning here keeps the sheet's texts from replacing the reply of the file.
        return disc;
    }
    if (sheet.texts.HasText()) {
        // The form has to be set before the encoding, which works from the sheet alone.
        sheet.texts.characterCode = settings.form.characterCode;
        sheet.texts.tabRepeats = settings.form.tabRepeats;
        // A real disc of such a sheet would be burnt without them.
        auto packs = EncodeCdText(sheet.texts);
        if (const auto* reason = std::get_if<std::string>(&packs)) {
            context.notices << "ASPIshim: "
                            << text::EscapedForOutput(context.where + ": " + sheetName + *reason)
                            << "; the disc is served without CD-TEXT\n";
        } else {
            disc.cdTextReply = CdTextReplyOf(std::get<std::vector<mmc::CdTextPack>>(packs));
        }
    }
    return disc;
}

}  // namespace shim
