// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/whole_file.h"
#include "tests/failing_disk.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace tarvodex::engine {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 (std::string("tarvodex-whole-file-") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        old = std::string(5000, 'o');
        std::ofstream(folder / "plot.png", std::ios::binary) << old;
        for (std::size_t i = 0; i < 64 * 1024; ++i)
            bytes += static_cast<char>('a' + i % 26);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The folder's files: no temporary file may be left behind.
    std::size_t Files() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
    std::string old;
    std::string bytes;
};

TEST_F(WholeFileTest, ReplacesTheOldFileAndKeepsItsPermissions) {
    EXPECT_EQ(WriteWholeFile(folder / "new.csv", "a,b\n"), "");
    EXPECT_EQ(ReadAll(folder / "new.csv"), "a,b\n");
#ifndef _WIN32 // Windows keeps only a read-only flag
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(folder / "plot.png", kept);
#endif
    EXPECT_EQ(WriteWholeFile(folder / "plot.png", bytes), "");
    EXPECT_TRUE(ReadAll(folder / "plot.png") == bytes);
#ifndef _WIN32
    EXPECT_EQ(fs::status(folder / "plot.png").permissions(), kept);
#endif
    EXPECT_EQ(Files(), 2u);
}

#ifndef _WIN32 // links need rights of their own on Windows
TEST_F(WholeFileTest, ALinkHasItsTargetReplaced) {
    fs::create_symlink("plot.png", folder / "link.png");
    EXPECT_EQ(WriteWholeFile(folder / "link.png", "new"), "");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.png")));
    EXPECT_EQ(ReadAll(folder / "plot.png"), "new");
}
#endif

TEST_F(WholeFileTest, AFolderOrAMissingFolderSaysSo) {
    EXPECT_EQ(WriteWholeFile(folder, "x"), "It is a folder, not a file.");
    EXPECT_EQ(WriteWholeFile(folder / "missing" / "plot.png", "x"), "The folder does not exist.");
    EXPECT_EQ(Files(), 1u);
}

#ifndef _WIN32
// Linux's full device takes no byte: every write fails as on a full disk. A device is written to
// directly, as it cannot be replaced.
TEST_F(WholeFileTest, AFullDiskSaysSo) {
    if (!testing::MakeFullDevice(folder / "full.png"))
        GTEST_SKIP() << "no full device";
    EXPECT_EQ(WriteWholeFile(folder / "full.png", bytes), "The disk is full.");
    EXPECT_TRUE(testing::IsFull(folder / "full.png"));
}

// A disk that fills up part way takes the first bytes and refuses the rest: a file-size limit
// does the same. The old file stays whole and no part of the new one is left.
TEST_F(WholeFileTest, AWriteThatStopsPartWayKeepsTheOldFile) {
    std::string reason;
    {
        const testing::FileSizeLimit limit(12288);
        ASSERT_TRUE(limit.Applied());
        reason = WriteWholeFile(folder / "plot.png", bytes);
    }
    EXPECT_EQ(reason, "The file is larger than the system allows.");
    const std::string kept = ReadAll(folder / "plot.png");
    EXPECT_EQ(kept.size(), old.size());
    EXPECT_TRUE(kept == old);
    EXPECT_EQ(Files(), 1u);
}
#endif

TEST(WriteFailureReason, PlainWordsForTheSystemsReasons) {
    const struct {
        std::errc Error;
        const char* Reason;
    } cases[] = {
        {std::errc::no_space_on_device, "The disk is full."},
        {std::errc::permission_denied, "There is no permission to write there."},
        {std::errc::operation_not_permitted, "There is no permission to write there."},
        {std::errc::read_only_file_system, "The disk is read-only."},
        {std::errc::io_error, "The disk reported an error."},
        {std::errc::filename_too_long, "The name is too long."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteFailureReason(std::make_error_code(c.Error)), c.Reason);
#ifdef EDQUOT
    EXPECT_EQ(WriteFailureReason({EDQUOT, std::generic_category()}), "The disk quota is used up.");
#endif
    // Any other reason is the system's own, as a sentence.
    EXPECT_EQ(WriteFailureReason(std::make_error_code(std::errc::broken_pipe)), "Broken pipe.");
}

} // namespace
} // namespace tarvodex::engine
