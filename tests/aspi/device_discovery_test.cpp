// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "aspi/device_discovery.h"
#include "tests/support/fake_layer.h"

namespace {

using testing_support::FakeAdapter;
using testing_support::FakeLayer;
using testing_support::RecordingTrace;

// The word is split by bytes: 0x01F3 has status 1 in bits 8 to 15 and 0xF3, which is 243, in the
// low byte. With any status here other than 1 the count is 0, whatever the low byte holds.
TEST(AdapterCount, StatusIsBitsEightToFifteenAndCountTheLowByte) {
    struct Case {
        const char* name;
        std::uint32_t supportWord;
        // Sixteen bits hold the whole range of the low byte; in a signed byte 243 would turn into
        // -13.
        std::int16_t count;
    };
    const Case cases[] = {
        {"status 1, 0 adapters", 0x0100, 0},
        {"status 1, 2 adapters", 0x0102, 2},
        {"status 1, 15 adapters", 0x010F, 15},
        {"status 1, 18 adapters stay 18", 0x0112, 18},
        {"status 1, 243 adapters", 0x01F3, 243},
        {"status 0 never counts", 0x0002, 0},
        {"status 0 with a high low byte is no success", 0x00F3, 0},
        {"status 4 never counts", 0x0402, 0},
        {"status 4 with a high low byte", 0x04F3, 0},
        {"upper bits do not change the status", 0xFFFF0102, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aspi::AdapterCountFromSupportWord(c.supportWord), c.count);
    }
}

// What one scan leaves behind, copied out so that a test can check it after the blocks and the
// trace object are gone.
struct ScanResult {
    bool found;
    aspi::DeviceLocation location;
    std::vector<std::string> trace;
};

// Runs one scan over all adapters of the layer, with fresh blocks. The start value lets a test see
// whether a scan that finds nothing leaves the location alone.
ScanResult Scan(FakeLayer& layer, aspi::DeviceLocation start = {}) {
    aspi::SRB_HAInquiry inquiry{};
    aspi::SRB_GDEVBlock query{};
    RecordingTrace trace;
    // The location is passed by reference below: it goes in as the start value and comes back as
    // the drive found, if there is one.
    ScanResult result{false, start, {}};
    result.found = aspi::FindFirstCdRom(layer, static_cast<std::int16_t>(layer.adapters.size()),
                                        result.location, inquiry, query, trace);
    result.trace = trace.lines;
    return result;
}

TEST(FindFirstCdRom, FirstMatchInAdapterThenTargetOrderWins) {
    FakeLayer layer;
    // A fake adapter is given as whether it answers its inquiry, then its devices as target and
    // LUN with their type. The second adapter's drive has the lower target, 0 against 6, so a scan
    // that went by target first would pick the wrong one.
    layer.adapters = {FakeAdapter{true, {{{0, 0}, 0}, {{6, 0}, aspi::DTYPE_CDROM}}},
                      FakeAdapter{true, {{{0, 0}, aspi::DTYPE_CDROM}}}};
    const ScanResult result = Scan(layer);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.location.adapter, 0);
    EXPECT_EQ(result.location.target, 6);
    // The drive found is the only one traced; the device of type 0 at target 0 leaves no line.
    EXPECT_EQ(result.trace, std::vector<std::string>{"CDROM  HA:0  ID:6  LU:0"});
}

TEST(FindFirstCdRom, AdaptersThatDoNotAnswerAreSkipped) {
    FakeLayer layer;
    // The silent adapter has a CD-ROM at target 0, which would win if the failed inquiry were
    // ignored.
    layer.adapters = {FakeAdapter{false, {{{0, 0}, aspi::DTYPE_CDROM}}},
                      FakeAdapter{true, {{{1, 0}, 0}, {{4, 0}, aspi::DTYPE_CDROM}}}};
    const ScanResult result = Scan(layer);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.location.adapter, 1);
    EXPECT_EQ(result.location.target, 4);
}

TEST(FindFirstCdRom, LooksOnlyAtLunZeroOfTargetsZeroToSeven) {
    struct Case {
        const char* name;
        std::uint8_t target;
        std::uint8_t lun;
        std::uint8_t type;
    };
    // Each case misses by one property. 0x05 with 0x20 added is 0x25, which a comparison of the
    // low five bits alone would take for a CD-ROM.
    const Case cases[] = {
        {"a CD-ROM only at LUN 1", 2, 1, aspi::DTYPE_CDROM},
        {"a CD-ROM at target 8", 8, 0, aspi::DTYPE_CDROM},
        {"a type that is not exactly 5", 3, 0, aspi::DTYPE_CDROM | 0x20},
        {"a WORM drive", 3, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayer layer;
        layer.adapters = {FakeAdapter{true, {{{c.target, c.lun}, c.type}}}};
        // The layer has one adapter, number 0, so adapter 1 cannot come from the scan itself;
        // finding it afterwards shows that the location was not written.
        const ScanResult result = Scan(layer, aspi::DeviceLocation{1, 5});
        EXPECT_FALSE(result.found);
        EXPECT_EQ(result.location.adapter, 1) << "the location keeps its value";
        EXPECT_EQ(result.location.target, 5);
        EXPECT_TRUE(result.trace.empty());
    }
}

// The count is the layer's word: an adapter beyond it is never asked, even if it would answer.
TEST(FindFirstCdRom, StopsAtTheAdapterCount) {
    FakeLayer layer;
    // Adapter 1 answers and has a CD-ROM at target 2, so only the count of 1 passed below keeps it
    // from being found.
    layer.adapters = {FakeAdapter{true, {}}, FakeAdapter{true, {{{2, 0}, aspi::DTYPE_CDROM}}}};
    aspi::SRB_HAInquiry inquiry{};
    aspi::SRB_GDEVBlock query{};
    RecordingTrace trace;
    aspi::DeviceLocation location{0, 4};
    EXPECT_FALSE(aspi::FindFirstCdRom(layer, 1, location, inquiry, query, trace));
    EXPECT_EQ(location.target, 4);
    // Both blocks still carry adapter 0, the last one they were filled for; a question to adapter
    // 1 would have left 1 here.
    EXPECT_EQ(inquiry.SRB_HaId, 0);
    EXPECT_EQ(query.SRB_HaId, 0);
}

// Another layer may fill the type field of a query it failed; only a completed query counts.
TEST(FindFirstCdRom, AFailedTypeQueryIsNoCdRomWhateverItsTypeField) {
    class TypeOnFailure final : public FakeLayer {
      public:
        std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
            auto& header = *static_cast<aspi::SRB_Header*>(requestBlock);
            // Other commands go to the base class, so that the adapter still answers its inquiry.
            // Otherwise it would be skipped before a type query was sent, and the test would prove
            // nothing.
            if (header.SRB_Cmd != aspi::SC_GET_DEV_TYPE) {
                return FakeLayer::SendASPI32CommandEx(requestBlock);
            }
            auto& block = *static_cast<aspi::SRB_GDEVBlock*>(requestBlock);
            block.SRB_DeviceType = aspi::DTYPE_CDROM;
            // The block now holds the CD-ROM type together with a failed status, the pair that
            // must not count as a drive.
            aspi::StoreStatus(block, aspi::SS_NO_DEVICE);
            return 0;
        }
    };
    TypeOnFailure layer;
    layer.adapters = {FakeAdapter{true, {}}};
    const ScanResult result = Scan(layer, aspi::DeviceLocation{0, 2});
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.location.target, 2);
    EXPECT_TRUE(result.trace.empty());
}

TEST(FindFirstCdRom, BuildsEachBlockAsTheLayerExpects) {
    FakeLayer layer;
    layer.adapters = {FakeAdapter{true, {{{1, 0}, aspi::DTYPE_CDROM}}}};
    aspi::SRB_HAInquiry inquiry{};
    aspi::SRB_GDEVBlock query{};
    RecordingTrace trace;
    aspi::DeviceLocation location;
    ASSERT_TRUE(aspi::FindFirstCdRom(layer, 1, location, inquiry, query, trace));
    EXPECT_EQ(inquiry.SRB_Cmd, aspi::SC_HA_INQUIRY);
    EXPECT_EQ(query.SRB_Cmd, aspi::SC_GET_DEV_TYPE);
    EXPECT_EQ(query.SRB_Target, 1);
    EXPECT_EQ(query.SRB_Lun, 0);
    EXPECT_EQ(query.SRB_Flags, 0);
    // The log gives the command codes in order: the adapter inquiry (0), a type query (1) for
    // target 0 and one for target 1, where the drive is, and then one command with code 128. No
    // target after the match is queried.
    EXPECT_EQ((std::vector<std::string>{"send:0", "send:1", "send:1", "send:128"}), layer.calls);
}

}  // namespace

namespace {

TEST(FindAllCdRoms, EveryCdRomAtLunZeroInAdapterThenTargetOrder) {
    // Adapter 0 lists target 6 before target 2, adapter 1 does not answer, and adapter 2 has a
    // drive at LUN 1 that must be left out. What remains is 0:6, 2:0 and 2:7, by adapter and
    // target, although adapter 2 lists its devices in another order of LUNs.
    FakeLayer layer;
    layer.adapters = {FakeAdapter{true, {{{6, 0}, aspi::DTYPE_CDROM}, {{2, 0}, 0}}},
                      FakeAdapter{false, {{{0, 0}, aspi::DTYPE_CDROM}}},
                      FakeAdapter{true,
                                  {{{1, 1}, aspi::DTYPE_CDROM},
                                   {{0, 0}, aspi::DTYPE_CDROM},
                                   {{7, 0}, aspi::DTYPE_CDROM}}}};
    aspi::SRB_HAInquiry inquiry{};
    aspi::SRB_GDEVBlock query{};
    const auto found = aspi::FindAllCdRoms(layer, 3, inquiry, query);
    ASSERT_EQ(found.size(), 3U);
    EXPECT_EQ(found[0].adapter, 0);
    EXPECT_EQ(found[0].target, 6);
    EXPECT_EQ(found[1].adapter, 2);
    EXPECT_EQ(found[1].target, 0);
    EXPECT_EQ(found[2].target, 7);
    // With a count of 0 the list is empty, even though the layer still has its adapters.
    EXPECT_TRUE(aspi::FindAllCdRoms(layer, 0, inquiry, query).empty());
}

TEST(IsCdRomAt, AsksTheLunItIsGiven) {
    FakeLayer layer;
    layer.adapters = {FakeAdapter{true, {{{1, 1}, aspi::DTYPE_CDROM}, {{2, 0}, 0}}}};
    aspi::SRB_GDEVBlock query{};
    // The third number of the location is the LUN. Target 1 has its drive at LUN 1 only, so the
    // same target at LUN 0 is refused, as are a device of another type and an adapter that does
    // not exist.
    EXPECT_TRUE(aspi::IsCdRomAt(layer, aspi::DeviceLocation{0, 1, 1}, query));
    EXPECT_FALSE(aspi::IsCdRomAt(layer, aspi::DeviceLocation{0, 1, 0}, query));
    EXPECT_FALSE(aspi::IsCdRomAt(layer, aspi::DeviceLocation{0, 2, 0}, query));
    EXPECT_FALSE(aspi::IsCdRomAt(layer, aspi::DeviceLocation{1, 1, 1}, query));
}

}  // namespace
