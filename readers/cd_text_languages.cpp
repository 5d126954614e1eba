// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/cd_text_languages.h"

#include <array>
#include <string_view>

#include "text/hex_byte.h"
#include "wire/cd_text_pack_types.h"

namespace readers {
namespace {

// European languages from 01h, the others down from 7Fh; the codes between are unassigned.
constexpr std::array<std::string_view, 0x2C> kEuropean = {
    "unknown", "Albanian", "Breton",    "Catalan",   "Croatian",      "Welsh",      "Czech",
    "Danish",  "German",   "English",   "Spanish",   "Esperanto",     "Estonian",   "Basque",
    "Faroese", "French",   "Frisian",   "Irish",     "Gaelic",        "Galician",   "Icelandic",
    "Italian", "Lappish",  "Latin",     "Latvian",   "Luxembourgian", "Lithuanian", "Hungarian",
    "Maltese", "Dutch",    "Norwegian", "Occitan",   "Polish",        "Portuguese", "Romanian",
    "Romansh", "Serbian",  "Slovak",    "Slovenian", "Finnish",       "Swedish",    "Turkish",
    "Flemish", "Walloon",
};
// Lowest code of the second table. Codes 0x2C to 0x44, between the two tables, have no entry and
// get the numeric fallback in LanguageName.
constexpr std::uint8_t kOthersFirst = 0x45;
// Indexed by code minus kOthersFirst and stored in ascending code order, so the names run
// backwards through the alphabet: 0x45 is Zulu, 0x69 (index 36) Japanese, 0x7F (index 58) Amharic.
// The size is fixed by the code range, so a dropped entry would still compile: it would shift
// every later name and leave an empty one at the end.
constexpr std::array<std::string_view, 0x80 - kOthersFirst> kOthers = {
    "Zulu",        "Vietnamese", "Uzbek",     "Urdu",        "Ukrainian",  "Thai",
    "Telugu",      "Tatar",      "Tamil",     "Tajik",       "Swahili",    "Sranan Tongo",
    "Somali",      "Sinhalese",  "Shona",     "Serbo-Croat", "Ruthenian",  "Russian",
    "Quechua",     "Pashto",     "Punjabi",   "Persian",     "Papiamento", "Oriya",
    "Nepali",      "Ndebele",    "Marathi",   "Moldavian",   "Malay",      "Malagasy",
    "Macedonian",  "Lao",        "Korean",    "Khmer",       "Kazakh",     "Kannada",
    "Japanese",    "Indonesian", "Hindi",     "Hebrew",      "Hausa",      "Guarani",
    "Gujarati",    "Greek",      "Georgian",  "Fulani",      "Dari",       "Chuvash",
    "Chinese",     "Burmese",    "Bulgarian", "Bengali",     "Belarusian", "Bambara",
    "Azerbaijani", "Assamese",   "Armenian",  "Arabic",      "Amharic",
};

// The position is the genre code, so entries must not be sorted or removed: 5 is Classical, 14 is
// Jazz, 27 the last.
constexpr std::array<std::string_view, 28> kGenres = {
    "unused",
    "not defined",
    "Adult Contemporary",
    "Alternative Rock",
    "Childrens",
    "Classical",
    "Contemporary Christian",
    "Country",
    "Dance",
    "Easy Listening",
    "Erotic",
    "Folk",
    "Gospel",
    "Hip Hop",
    "Jazz",
    "Latin",
    "Musical",
    "New Age",
    "Opera",
    "Operetta",
    "Pop Music",
    "Rap",
    "Reggae",
    "Rock Music",
    "Rhythm and Blues",
    "Sound Effects",
    "Spoken Word",
    "World Music",
};

}  // namespace

// Tries the two tables in turn and falls back to the number, so every byte value gives a text.
std::string LanguageName(std::uint8_t code) {
    if (code < kEuropean.size()) {
        return std::string(kEuropean[code]);
    }
    // The lower bound is tested first so that the index cannot be negative. The subtraction is
    // done in int, hence the cast of the size. Code 0x80 gives 59, one past the last entry, and
    // falls through.
    if (code >= kOthersFirst && code - kOthersFirst < static_cast<int>(kOthers.size())) {
        return std::string(kOthers[code - kOthersFirst]);
    }
    return "language 0x" + text::HexByte(code);
}

// A switch rather than a table, since the known codes are not contiguous; an unknown one keeps its
// value in the text.
std::string CharacterCodeName(std::uint8_t code) {
    switch (code) {
        case mmc::kCharacterCodeIso8859_1:
            return "ISO-8859-1";
        case mmc::kCharacterCodeAscii:
            return "ASCII";
        case mmc::kCharacterCodeMsJis:
            return "MS-JIS";
        case mmc::kCharacterCodeKorean:
            return "Korean";
        case mmc::kCharacterCodeMandarin:
            return "Mandarin";
        default:
            return "character code 0x" + text::HexByte(code);
    }
}

// The code is 16 bits wide and comes from the disc, so the bound check guards the lookup; 28 gives
// "genre 28", in decimal unlike the other two fallbacks.
std::string GenreName(std::uint16_t code) {
    if (code < kGenres.size()) {
        return std::string(kGenres[code]);
    }
    return "genre " + std::to_string(code);
}

}  // namespace readers
