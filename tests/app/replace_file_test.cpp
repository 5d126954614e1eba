// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replace_file.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/shim_bus.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, because the stream iterator then starts at
// its end. A comparison with non-empty text therefore fails for a missing file too. Binary mode
// keeps the bytes as they are.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names are sorted because a directory iterator gives no fixed order. Links are listed under
// their own names, so a dangling link shows up here as well.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The span only borrows the string. A temporary made from a literal lives to the end of the full
// expression, which is long enough for a call that takes the span as its argument.
std::span<const char> Bytes(const std::string& text) {
    return {text.data(), text.size()};
}

// Whatever stands at the path is replaced by a file of the new bytes: a link is not followed
// (the file it names keeps its bytes), a FIFO is never opened (that would block), and nothing
// but the target is left in the directory.
TEST(ReplaceFile, ReplacesWhatIsAtThePathWithoutFollowingOrOpeningIt) {
    struct Case {
        const char* name;
        // A lambda without captures converts to this pointer. It returns void because ASSERT_EQ,
        // used by the FIFO case, leaves its function with a plain return.
        void (*plant)(const fs::path& dir);
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&) {}},
        {"the previous file",
         [](const fs::path& dir) { std::ofstream(dir / "shot.png") << "old"; }},
        {"a link to a file elsewhere",
         [](const fs::path& dir) { fs::create_symlink(dir / "victim", dir / "shot.png"); }},
        {"a dangling link",
         [](const fs::path& dir) { fs::create_symlink(dir / "nowhere", dir / "shot.png"); }},
        {"a FIFO",
         [](const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "shot.png").c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::TempDirectory scratch;
        const fs::path& dir = scratch.Path();
        // The victim is there in each case, linked to or not, so that one expected directory
        // listing fits them all.
        std::ofstream(dir / "victim") << "keep me";
        c.plant(dir);

        EXPECT_EQ(app::ReplaceFile(dir / "shot.png", Bytes("PNG bytes")), std::nullopt);
        // symlink_status looks at the path itself. Plain status would follow a link left in place
        // and report the victim as a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "shot.png")));
        EXPECT_EQ(Read(dir / "shot.png"), "PNG bytes");
        EXPECT_EQ(Read(dir / "victim"), "keep me");
        // Writing through the dangling link would have created the file it names.
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"shot.png", "victim"}));
    }
}

// What stands at the names the new file would take (a link to a file, a dangling link) is
// passed over, never opened: a name is taken only when the file there is made anew.
TEST(ReplaceFile, ANameThatIsTakenIsPassedOverWithoutFollowingWhatIsThere) {
    constexpr std::uint64_t kSeed = 7;
    const testing_support::TempDirectory scratch;
    const fs::path& dir = scratch.Path();
    std::ofstream(dir / "victim") << "keep me";
    const std::vector<fs::path> names = app::SiblingNames(dir / "shot.png", kSeed, 2);
    fs::create_symlink(dir / "victim", names[0]);
    fs::create_symlink(dir / "nowhere", names[1]);

    EXPECT_EQ(app::ReplaceFile(dir / "shot.png", Bytes("PNG bytes"), kSeed), std::nullopt);
    EXPECT_EQ(Read(dir / "shot.png"), "PNG bytes");
    EXPECT_EQ(Read(dir / "victim"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    std::vector<std::string> expected{"shot.png", "victim", names[0].filename().string(),
                                      names[1].filename().string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);
}

TEST(ReplaceFile, TheNewFileHasTheModeTheUmaskLeaves) {
    const testing_support::TempDirectory scratch;
    // The umask belongs to the whole process, so it is put back before the first assertion that
    // could leave the test early.
    const mode_t previous = umask(022);
    const auto fault = app::ReplaceFile(scratch.Path() / "shot.png", Bytes("x"));
    umask(previous);
    ASSERT_EQ(fault, std::nullopt);
    struct stat info {};
    ASSERT_EQ(stat((scratch.Path() / "shot.png").c_str(), &info), 0);
    // 0666 with the bits of 022 taken away is 0644. A file that kept the private mode 0600 of a
    // typical temporary file would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// A private screenshot replaced stays private; only a regular file's mode is kept, never a link's
// or what it names.
TEST(ReplaceFile, AReplacedFileKeepsItsMode) {
    struct Case {
        const char* name;
        mode_t umaskBits;
        int previous;  // the mode of the file there before, -1 for none, -2 for a link
        mode_t expected;
    };
    const Case cases[] = {
        {"a private file stays private", 022, 0600, 0600},
        {"a group-readable file stays so", 077, 0640, 0640},
        {"a new file under a strict umask", 077, -1, 0600},
        {"a link is replaced by a new file", 022, -2, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::TempDirectory scratch;
        const fs::path shot = scratch.Path() / "shot.png";
        const fs::path elsewhere = scratch.Path() / "elsewhere";
        std::ofstream(elsewhere) << "x";
        ASSERT_EQ(chmod(elsewhere.c_str(), 0600), 0);
        if (c.previous >= 0) {
            std::ofstream(shot) << "old";
            ASSERT_EQ(chmod(shot.c_str(), static_cast<mode_t>(c.previous)), 0);
        } else if (c.previous == -2) {
            fs::create_symlink(elsewhere, shot);
        }
        const mode_t before = umask(c.umaskBits);
        const auto fault = app::ReplaceFile(shot, Bytes("new"));
        umask(before);
        ASSERT_EQ(fault, std::nullopt);
        struct stat info {};
        ASSERT_EQ(lstat(shot.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(Read(shot), "new");
    }
}

TEST(ReplaceFile, AFailureNamesItsReasonAndLeavesThePathAsItWas) {
    const testing_support::TempDirectory scratch;
    const fs::path& dir = scratch.Path();
    fs::create_directory(dir / "a directory");
    // With a file inside, the directory is not empty, and the check below shows that its content
    // survived the refusal.
    std::ofstream(dir / "a directory" / "inside") << "x";
    EXPECT_EQ(app::ReplaceFile(dir / "a directory", Bytes("x")), "Is a directory");
    EXPECT_TRUE(fs::exists(dir / "a directory" / "inside"));
    EXPECT_EQ(app::ReplaceFile(dir / "missing" / "shot.png", Bytes("x")),
              "No such file or directory");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a directory"}));
}

// A small file system of its own, filled by the new file: the previous one stays whole and the
// partial one goes. Mounting needs root.
TEST(ReplaceFile, AFullFileSystemLeavesThePreviousFileWhole) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "not root: no small tmpfs can be mounted to fill";
    }
    const testing_support::TempDirectory scratch;
    const fs::path mountPoint = scratch.Path() / "small";
    fs::create_directory(mountPoint);
    // The sizes are chosen to fit: the previous 16 KiB go into the 64 KiB file system, the 256 KiB
    // that follow cannot, even if the old file were removed first.
    if (mount("tocinfo-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "root, but no tmpfs could be mounted here: " << std::strerror(errno);
    }
    const std::string previous(16 * 1024, 'p');
    std::ofstream(mountPoint / "shot.png") << previous;

    const std::string tooLarge(256 * 1024, 'n');
    // These checks are EXPECT, not ASSERT, so that a failure still reaches the umount at the end.
    EXPECT_EQ(app::ReplaceFile(mountPoint / "shot.png", Bytes(tooLarge)),
              "No space left on device");
    EXPECT_EQ(Read(mountPoint / "shot.png"), previous);
    EXPECT_EQ(Names(mountPoint), std::vector<std::string>{"shot.png"});
    // A mount point cannot be removed while it is in use, so the mount has to end before the
    // scratch directory does.
    EXPECT_EQ(umount(mountPoint.c_str()), 0);
}

}  // namespace
