#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/atomic_file.h"
#include "io_test_support.h"
#include "test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_plain;
using test::ScratchFolder;
using test::throws_with;
using test::write_plain;

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Everything under `root`, entry by entry and without following links: "file 0644 <content>",
// "link -> <text>", "folder", "FIFO", "socket", "device". A write may change only the entry
// that holds its content; a temporary file left behind, a link replaced by a file or a file
// reached through a planted link all show up as a difference here.
void add_contents(const fs::path& root, const fs::path& folder, std::map<std::string, std::string>& found)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        std::string what = "special";
        if (S_ISREG(info.st_mode)) what = "file " + octal(info.st_mode) + " " + read_plain(path);
        else if (S_ISLNK(info.st_mode)) what = "link -> " + fs::read_symlink(path).string();
        else if (S_ISDIR(info.st_mode)) what = "folder";
        else if (S_ISFIFO(info.st_mode)) what = "FIFO";
        else if (S_ISSOCK(info.st_mode)) what = "socket";
        else if (S_ISCHR(info.st_mode)) what = "device";
        found[path.lexically_relative(root).string()] = what;
        if (S_ISDIR(info.st_mode)) add_contents(root, path, found);
    }
}

std::map<std::string, std::string> contents(const fs::path& root)
{
    std::map<std::string, std::string> found;
    add_contents(root, root, found);
    return found;
}

// "" when `act` returns, else the message of the FileError it throws.
std::string outcome_of(const std::function<void()>& act)
{
    try {
        act();
        return "";
    } catch (const FileError& e) {
        return e.what();
    }
}

// Runs `act` on another thread and waits two seconds for it: opening a FIFO blocks until its
// other end is opened, which is the fault to catch. On time-out every FIFO under `folder` is
// opened at both ends, so the blocked call returns and the test can report it.
std::string within_two_seconds(const std::function<void()>& act, const fs::path& folder)
{
    auto done = std::async(std::launch::async, outcome_of, act);
    if (done.wait_for(2s) == std::future_status::ready) return done.get();
    std::vector<int> ends;
    for (const auto& [name, what] : contents(folder)) {
        if (what != "FIFO") continue;
        ends.push_back(::open((folder / name).c_str(), O_RDONLY | O_NONBLOCK));
        ends.push_back(::open((folder / name).c_str(), O_WRONLY | O_NONBLOCK));
    }
    done.wait();
    for (int fd : ends)
        if (fd >= 0) ::close(fd);
    return "did not return within 2 s";
}

// A unix socket bound at `path`; its name stays after the descriptor is closed.
bool make_socket(const fs::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
}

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
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    ASSERT_TRUE(make_socket(folder / "socket"));

    const struct {
        std::filesystem::path path;
        std::size_t limit;
        std::string reason;
    } cases[] = {
        {folder / "missing.json", 100, "No such file or directory"},
        {folder / "sub", 100, "Is a directory"},
        {folder / "twelve_bytes", 11, "the file is larger than the limit of 11 bytes"},
        {folder / "pipe", 100, "not a regular file"},  // opening it would wait for a writer
        {folder / "socket", 100, "not a regular file"},
    };
    for (const auto& c : cases) {
        const std::string outcome = within_two_seconds([&] { read_text_file(c.path, c.limit); }, folder.path());
        EXPECT_EQ(outcome, "cannot read \"" + c.path.string() + "\": " + c.reason);
    }
}

}  // namespace
}  // namespace vantorel
