// SPDX-License-Identifier: GPL-3.0-or-later
// The one label of each command the readers send: the name the report's failures and the wait
// notice give it, and the text that begins its line in the trace when it fails. A command is named
// as the MMC standard names it, and its trace text is that name and ": error in IO"; only the
// window's three commands keep the trace texts the window has always written ("ReadTOC: error in
// IO").
#pragma once

#include <string_view>

namespace aspi {

struct CommandLabel {
    std::string_view name;         // "READ TOC format 2"
    std::string_view failureText;  // "READ TOC format 2: error in IO"
};

inline constexpr std::string_view kErrorInIo = ": error in IO";

// Whether a label's trace text is its name and ": error in IO".
[[nodiscard]] consteval bool TracedByName(const CommandLabel& label) {
    return label.failureText.size() == label.name.size() + kErrorInIo.size() &&
           label.failureText.starts_with(label.name) && label.failureText.ends_with(kErrorInIo);
}

// The window's three commands, with the window's trace texts.
inline constexpr CommandLabel kInquiryLabel{"INQUIRY", "Inquiry: error in IO"};
inline constexpr CommandLabel kReadTocLabel{"READ TOC", "ReadTOC: error in IO"};
inline constexpr CommandLabel kReadCdTextLabel{"READ TOC format 5", "CD-Text: error in IO"};

// The report's others.
inline constexpr CommandLabel kReadSessionInfoLabel{"READ TOC format 1",
                                                    "READ TOC format 1: error in IO"};
inline constexpr CommandLabel kReadFullTocLabel{"READ TOC format 2",
                                                "READ TOC format 2: error in IO"};
inline constexpr CommandLabel kGetConfigurationLabel{"GET CONFIGURATION",
                                                     "GET CONFIGURATION: error in IO"};
inline constexpr CommandLabel kModeSenseCapabilitiesLabel{"MODE SENSE page 2Ah",
                                                          "MODE SENSE page 2Ah: error in IO"};
inline constexpr CommandLabel kReadDiscInformationLabel{"READ DISC INFORMATION",
                                                        "READ DISC INFORMATION: error in IO"};
inline constexpr CommandLabel kReadMcnLabel{"READ SUB-CHANNEL MCN",
                                            "READ SUB-CHANNEL MCN: error in IO"};
// The report adds the track: "READ SUB-CHANNEL ISRC track 3".
inline constexpr CommandLabel kReadIsrcLabel{"READ SUB-CHANNEL ISRC",
                                             "READ SUB-CHANNEL ISRC: error in IO"};
inline constexpr CommandLabel kTestUnitReadyLabel{"TEST UNIT READY",
                                                  "TEST UNIT READY: error in IO"};
inline constexpr CommandLabel kReadCdQLabel{"READ CD", "READ CD: error in IO"};

static_assert(TracedByName(kReadSessionInfoLabel) && TracedByName(kReadFullTocLabel) &&
              TracedByName(kGetConfigurationLabel) && TracedByName(kModeSenseCapabilitiesLabel) &&
              TracedByName(kReadDiscInformationLabel) && TracedByName(kReadMcnLabel) &&
              TracedByName(kReadIsrcLabel) && TracedByName(kTestUnitReadyLabel) &&
              TracedByName(kReadCdQLabel));

}  // namespace aspi
