// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "readers/identity_decoder.h"
#include "wire/srb.h"

namespace {

using namespace std::string_literals;
using readers::DecodeIdentity;
using readers::InquiryReply;

// Checks how the drive's INQUIRY reply becomes the texts shown to a user and the stricter data of
// a report. The cases build raw reply bytes with Head and MakeReply, pair them with a command
// outcome, and compare what DecodeIdentity returns. The last test feeds the same bytes to
// DecodeInquiry as well, so that the differences between the two readings stand side by side. This
// shared outcome sets the status alone; a test that cares how many bytes arrived copies it and
// sets transferred first.
constexpr aspi::CommandOutcome kCompleted{.status = aspi::SS_COMP};

// The first bytes of a reply as the drive wrote them; the rest stays zero.
[[nodiscard]] InquiryReply MakeReply(std::string_view head) {
    // Value-initialisation matters here: a head of 20 bytes leaves the remaining bytes zero, which
    // the short-reply cases expect back as NUL characters. The copy is capped at the struct's
    // size.
    InquiryReply reply{};
    std::memcpy(&reply, head.data(), std::min(head.size(), sizeof reply));
    return reply;
}

// Bytes 0 to 7 of a CD-ROM drive with the given removable byte.
[[nodiscard]] std::string Head(char removable) {
    // The s suffix keeps the embedded zero bytes, which a plain C string would end at. Byte 4 is
    // 1Fh = 31, the additional length counted from byte 5, so a full reply has 5 + 31 = 36 bytes.
    return "\x05"s + removable + "\x00\x32\x1F\x00\x00\x00"s;
}

TEST(DecodeIdentity, TakesTheFieldsByteForByte) {
    struct IdentityCase {
        const char* name;
        InquiryReply reply;
        std::string vendor;
        std::string product;
        std::string revision;
        // A text and not a flag, because a failed command or a missing byte gives "unknown" beside
        // "yes" and "no".
        std::string removable;
    };
    // Trailing blanks belong to the expected values: the fields keep their widths of 8, 16 and 4
    // characters. In the ISO-8859-1 row a byte such as E9h becomes two bytes of UTF-8, so that
    // vendor text is longer than 8 bytes though it still has 8 characters.
    const std::array<IdentityCase, 6> cases = {{
        {"removable medium", MakeReply(Head('\x80') + "ACMECO  CD-ROM XR-100   1.0A"), "ACMECO  ",
         "CD-ROM XR-100   ", "1.0A", "yes"},
        {"device-type modifier counts as removable",
         MakeReply(Head('\x01') + "ACMECO  CD-ROM XR-100   1.0A"), "ACMECO  ", "CD-ROM XR-100   ",
         "1.0A", "yes"},
        {"fixed medium", MakeReply(Head('\x00') + "ACMECO  CD-ROM XR-100   1.0A"), "ACMECO  ",
         "CD-ROM XR-100   ", "1.0A", "no"},
        {"each byte one ISO-8859-1 character, in UTF-8",
         MakeReply(Head('\x80') + "D\xE9j\xE0    Lecteur \xB5 CD    2\xB0 \x85"), "Déjà    ",
         "Lecteur µ CD    ", "2° \u0085", "yes"},
        {"short reply leaves NUL characters", MakeReply(Head('\x80') + "ACMECO  CD-R"), "ACMECO  ",
         "CD-R" + std::string(12, '\0'), std::string(4, '\0'), "yes"},
        {"zero-filled reply of a completed command", InquiryReply{}, std::string(8, '\0'),
         std::string(16, '\0'), std::string(4, '\0'), "no"},
    }};
    for (const IdentityCase& c : cases) {
        // The EXPECT checks below carry on after a failure, so the trace is what tells which row a
        // message belongs to.
        SCOPED_TRACE(c.name);
        const readers::Identity identity = DecodeIdentity(c.reply, kCompleted);
        EXPECT_EQ(identity.vendor, c.vendor);
        EXPECT_EQ(identity.product, c.product);
        EXPECT_EQ(identity.revision, c.revision);
        EXPECT_EQ(identity.removable, c.removable);
    }
}

TEST(DecodeIdentity, FailedCommandGivesEmptyTextsAndUnknown) {
    // The reply is fully filled on purpose: if the decoder looked at it despite the failed status,
    // the vendor and product would show up in the results.
    const InquiryReply reply = MakeReply(Head('\x80') + "ACMECO  CD-ROM XR-100   1.0A");
    const aspi::CommandOutcome failed{.status = aspi::SS_ERR,
                                      .haStat = aspi::HASTAT_SEL_TO,
                                      .targStat = 0,
                                      .senseKey = 0,
                                      .senseCode = 0};
    const readers::Identity identity = DecodeIdentity(reply, failed);
    EXPECT_EQ(identity.vendor, "");
    EXPECT_EQ(identity.product, "");
    EXPECT_EQ(identity.revision, "");
    EXPECT_EQ(identity.removable, "unknown");
}

// One reply, two readings: the window tests byte 1 whole and keeps whatever arrived; the report
// takes the RMB bit alone and refuses a reply cut short before its additional length ends.
TEST(DecodeInquiry, TheWindowAndTheReportReadOneReplyByTheirRules) {
    struct Case {
        const char* name;
        std::string bytes;  // what arrived
        std::string windowRemovable;
        // Holds no value when byte 1 did not arrive, which is different from false for a fixed
        // drive.
        std::optional<bool> reportRemovable;
        std::string cutShort;  // empty: the report takes the reply
    };
    const std::string fields = "ACMECO  CD-ROM XR-100   1.0A";
    // Byte 1 = 40h separates the two rules: it is not zero, so the window says "yes", while its
    // top bit is clear, so the report says false. In the 20-byte row, header byte 4 still
    // announces 36 bytes. A single byte ends before the additional length in byte 4, hence "1 of 5
    // bytes".
    const std::vector<Case> cases = {
        {"RMB set", Head('\x80') + fields, "yes", true, ""},
        {"RMB and a device-type modifier", Head('\x81') + fields, "yes", true, ""},
        {"a fixed drive with a device-type modifier", Head('\x40') + fields, "yes", false, ""},
        {"fixed", Head('\x00') + fields, "no", false, ""},
        {"20 of the 36 bytes its additional length counts", (Head('\x80') + fields).substr(0, 20),
         "yes", true, "invalid reply (cut short: 20 of 36 bytes)"},
        {"a reply as short as its additional length says",
         ("\x05\x80\x00\x32\x0F"s + "\x00\x00\x00" + fields).substr(0, 20), "yes", true, ""},
        {"one byte", "\x05"s, "unknown", std::nullopt, "invalid reply (cut short: 1 of 5 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The span's size is how this decoder learns where the reply ended, so it must cover the
        // arrived bytes and no zero padding.
        const std::span<const std::uint8_t> arrived(
            reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        const readers::InquiryData data = readers::DecodeInquiry(arrived);
        // The flag is checked even for a reply that is cut short: 20 bytes include byte 1, so the
        // value is expected along with the problem text.
        EXPECT_EQ(data.removable, c.reportRemovable);
        EXPECT_EQ(data.cutShort ? data.cutShort->text : "", c.cutShort);

        aspi::CommandOutcome outcome = kCompleted;
        // DecodeIdentity gets a full-size struct, in which a byte that did not arrive looks like a
        // zero. This count tells the two apart: without it the one-byte reply would read as "no"
        // instead of "unknown".
        outcome.transferred = static_cast<std::uint32_t>(c.bytes.size());
        const readers::Identity identity = DecodeIdentity(MakeReply(c.bytes), outcome);
        EXPECT_EQ(identity.removable, c.windowRemovable);
        EXPECT_EQ(identity.vendor.size(), 8U) << "untrimmed, NUL characters where nothing arrived";
    }
}

}  // namespace
