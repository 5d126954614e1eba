// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aspi/layer_loader.h"

namespace {

using testing::HasSubstr;

// Checks how a list of candidate paths becomes a layer object, and how that list is made from the
// program's own path. Loading takes the first candidate that is complete. When none is, the caller
// still gets an object it can call: it answers 0 to the start-up queries and keeps the reason as
// text. Only absolute paths are accepted.
TEST(LayerLoader, AMissingLibraryOrEntryPointCountsAsNoLayer) {
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        const char* problem;
    };
    const Case cases[] = {
        {"no library", {"/nonexistent/libASPIshim.so"}, "layer library not found"},
        {"a library without SendASPI32CommandEx",
         {TOCINFO_BIN_DIR "/libtocinfo_test_partial_layer.so"},
         "lacks SendASPI32CommandEx"},
        // Both would be resolved from the current directory or the loader's search path.
        {"a bare name", {"libASPIshim.so"}, "libASPIshim.so: not an absolute path"},
        {"a relative path", {"bin/libASPIshim.so"}, "bin/libASPIshim.so: not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layer = aspi::LoadLayer(c.candidates);
        EXPECT_EQ(layer->CheckASP32InitializedEx(), 0);
        EXPECT_EQ(layer->GetASPI32SupportInfoEx(), 0u);
        EXPECT_THAT(std::string(layer->LoadProblem()), HasSubstr(c.problem));
    }
}

TEST(LayerLoader, TakesTheFirstCandidateThatHasAllThreeEntryPoints) {
    // The first path does not exist, so success shows that one bad candidate does not end the
    // search and leaves no problem text behind.
    const std::vector<std::string> candidates = {"/nonexistent/libASPIshim.so",
                                                 TOCINFO_BIN_DIR "/libASPIshim.so"};
    const auto layer = aspi::LoadLayer(candidates);
    EXPECT_TRUE(layer->LoadProblem().empty()) << layer->LoadProblem();
}

TEST(LayerLoader, LooksBesideTheProgramFirstAndNeverByBareName) {
    const std::vector<std::string> candidates = aspi::DefaultLayerCandidates();
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], TOCINFO_BIN_DIR "/libASPIshim.so");
    // The second path depends on the installation directory set for the build, so only its form is
    // checked: absolute, and ending in the library's file name.
    EXPECT_TRUE(candidates[1].starts_with("/")) << candidates[1];
    EXPECT_TRUE(candidates[1].ends_with("/libASPIshim.so")) << candidates[1];
}

TEST(LayerLoader, CandidatesFollowTheInstalledDirectory) {
    using Candidates = std::vector<std::string>;
    // The second argument is relative to the program's directory, and its parent steps are folded
    // away: /usr/bin with ../lib/x gives /usr/lib/x.
    EXPECT_EQ(aspi::LayerCandidatesBeside("/usr/bin/tocinfo", "../lib/x86_64-linux-gnu/tocinfo"),
              (Candidates{"/usr/bin/libASPIshim.so",
                          "/usr/lib/x86_64-linux-gnu/tocinfo/libASPIshim.so"}));
    EXPECT_EQ(aspi::LayerCandidatesBeside("/opt/t/bin/tocinfo", "../lib"),
              (Candidates{"/opt/t/bin/libASPIshim.so", "/opt/t/lib/libASPIshim.so"}));
    // An empty relative directory means the program's own, so the same path comes twice;
    // duplicates are kept.
    EXPECT_EQ(aspi::LayerCandidatesBeside("/usr/bin/tocinfo", ""),
              (Candidates{"/usr/bin/libASPIshim.so", "/usr/bin/libASPIshim.so"}));
    // Parent steps beyond the root stay at the root.
    EXPECT_EQ(aspi::LayerCandidatesBeside("/tocinfo", "../../lib"),
              (Candidates{"/libASPIshim.so", "/lib/libASPIshim.so"}));
    // A program path without a directory gives nothing to build absolute paths from, so there are
    // no candidates.
    EXPECT_TRUE(aspi::LayerCandidatesBeside("tocinfo", "../lib").empty());
}

}  // namespace
