#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "io/atomic_file.h"
#include "io_test_support.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::read_plain;
using test::ScratchFolder;
using test::throws_with;
using test::write_plain;

TEST(AtomicFile, CreatesAndReplacesWithExactBytesAndNoLeftovers)
{
    ScratchFolder folder;
    const auto target = folder / "design.json";

    write_file_atomically(target, "first version");
    EXPECT_EQ(read_plain(target), "first version");

    // Bytes go through unchanged: NUL, UTF-8, CR LF; and a shorter text truly replaces.
    const std::string second("a\0b \xc3\xa9\r\n", 8);
    write_file_atomically(target, second);
    EXPECT_EQ(read_plain(target), second);

    write_file_atomically(target, "");
    EXPECT_EQ(read_plain(target), "");
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"design.json"});
}

TEST(AtomicFile, ReplacementKeepsThePermissionsOfTheReplacedFile)
{
    ScratchFolder folder;
    const auto target = folder / "design.json";
    write_plain(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    write_file_atomically(target, "new");

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read_plain(target), "new");
}

TEST(AtomicFile, MissingFolderIsReportedAndNothingIsCreated)
{
    ScratchFolder folder;
    const auto target = folder / "no_such_folder" / "design.json";
    EXPECT_TRUE(throws_with<FileError>([&] { write_file_atomically(target, "x"); },
                                       "cannot write \"" + target.string() + "\": No such file or directory"));
    EXPECT_TRUE(folder.listing().empty());
}

// Every way a save can fail after the user has a file: the old file must survive unchanged,
// no temporary file may be left next to it, and the error names the path and the reason.
TEST(AtomicFile, FailedWriteLeavesThePreviousFileIntact)
{
    const std::string old_content = "{\n    \"CC_P\": 20600000.0\n}";
    const std::string new_content(100000, 'n');

    {
        SCOPED_TRACE("the disk fills up while writing");
        ScratchFolder folder;
        const auto target = folder / "design.json";
        write_plain(target, old_content);
        {
            test::FileSizeLimit limit(4096);
            EXPECT_TRUE(throws_with<FileError>([&] { write_file_atomically(target, new_content); },
                                               "cannot write \"" + target.string() + "\": File too large"));
        }
        EXPECT_EQ(read_plain(target), old_content);
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"design.json"});
    }
    {
        SCOPED_TRACE("the target is a folder");
        ScratchFolder folder;
        const auto target = folder / "design.json";
        std::filesystem::create_directory(target);
        write_plain(target / "inside.txt", old_content);
        EXPECT_TRUE(throws_with<FileError>([&] { write_file_atomically(target, new_content); },
                                           "cannot write \"" + target.string() + "\": Is a directory"));
        EXPECT_EQ(read_plain(target / "inside.txt"), old_content);
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"design.json"});
    }
    if (test::permissions_are_enforced()) {
        SCOPED_TRACE("the folder is not writable");
        ScratchFolder folder;
        const auto target = folder / "design.json";
        write_plain(target, old_content);
        ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
        EXPECT_TRUE(throws_with<FileError>([&] { write_file_atomically(target, new_content); },
                                           "cannot write \"" + target.string() + "\": Permission denied"));
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        EXPECT_EQ(read_plain(target), old_content);
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"design.json"});
    }
}

TEST(AtomicFile, ReadReturnsTheWholeFileUpToTheLimit)
{
    ScratchFolder folder;
    const std::string content("0123456789\0\xff", 12);
    write_plain(folder / "f", content);
    EXPECT_EQ(read_text_file(folder / "f", 12), content);
    EXPECT_EQ(read_text_file(folder / "f", 1000), content);

    write_plain(folder / "empty", "");
    EXPECT_EQ(read_text_file(folder / "empty", 0), "");
}

TEST(AtomicFile, ReadFailuresNameThePathAndTheReason)
{
    ScratchFolder folder;
    write_plain(folder / "twelve_bytes", "0123456789ab");
    std::filesystem::create_directory(folder / "sub");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);  // no writer: opening it would wait

    const struct {
        std::filesystem::path path;
        std::size_t limit;
        std::string reason;
    } cases[] = {
        {folder / "missing.json", 100, "No such file or directory"},
        {folder / "sub", 100, "Is a directory"},
        {folder / "twelve_bytes", 11, "the file is larger than the limit of 11 bytes"},
        {folder / "pipe", 100, "not a regular file but a named pipe (FIFO)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::error_without_waiting(c.path, [&] { read_text_file(c.path, c.limit); }),
                  "cannot read \"" + c.path.string() + "\": " + c.reason);
    }
}

}  // namespace
}  // namespace vantorel
