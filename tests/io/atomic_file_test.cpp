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
        if (S_ISREG(info.st_mode))
            what = "file " + octal(info.st_mode) + " " + read_plain(path);
        else if (S_ISLNK(info.st_mode))
            what = "link -> " + fs::read_symlink(path).string();
        else if (S_ISDIR(info.st_mode))
            what = "folder";
        else if (S_ISFIFO(info.st_mode))
            what = "FIFO";
        else if (S_ISSOCK(info.st_mode))
            what = "socket";
        else if (S_ISCHR(info.st_mode))
            what = "device";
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

void make_file(const fs::path& path, const std::string& content, mode_t mode)
{
    write_plain(path, content);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// The umask for the length of a test, so that the bits of a new file are known.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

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

// What a write does to each kind of thing at its path: a regular file or a free name gets the
// content; a link keeps being a link and its file gets the content; anything else is refused
// without being opened (a FIFO would block the writer) and left exactly as it was.
TEST(AtomicFile, EachKindOfTargetIsReplacedFollowedOrRefused)
{
    const ScopedUmask umask(027);  // a new file: 0666 & ~027 = 0640
    const std::string content = "{\n    \"CC_P\": 20600000.0\n}";

    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> plant;  // false: cannot be set up here, skipped
        std::string target;
        std::string holder;   // where the content lands; empty when the write is refused
        std::string mode;     // the holder's permission bits afterwards
        std::string refusal;  // how the message goes on after the path; "{folder}" stands for the folder
    };
    const Case cases[] = {
        {"a free name", [](const fs::path&) { return true; }, "design.json", "design.json", "0640", ""},
        {"a regular file keeps its permission bits",
         [](const fs::path& f) {
             make_file(f / "design.json", "old", 0604);
             return true;
         },
         "design.json", "design.json", "0604", ""},
        {"an absolute link to a file in another folder",
         [](const fs::path& f) {
             fs::create_directory(f / "data");
             make_file(f / "data" / "real.json", "old", 0600);
             fs::create_symlink(f / "data" / "real.json", f / "link.json");
             return true;
         },
         "link.json", "data/real.json", "0600", ""},
        {"a chain of relative links, each read from its own folder",
         [](const fs::path& f) {
             fs::create_directory(f / "data");
             make_file(f / "data" / "real.json", "old", 0644);
             fs::create_symlink("real.json", f / "data" / "hop");
             fs::create_symlink("data/../data/hop", f / "link.json");
             return true;
         },
         "link.json", "data/real.json", "0644", ""},
        {"a dangling link into an existing folder",
         [](const fs::path& f) {
             fs::create_directory(f / "data");
             fs::create_symlink("data/new.json", f / "link.json");
             return true;
         },
         "link.json", "data/new.json", "0640", ""},
        {"a dangling link into a missing folder",
         [](const fs::path& f) {
             fs::create_symlink("missing/new.json", f / "link.json");
             return true;
         },
         "link.json", "", "", "No such file or directory"},
        {"a missing folder", [](const fs::path&) { return true; }, "missing/design.json", "", "",
         "No such file or directory"},
        {"a path through a file",
         [](const fs::path& f) {
             make_file(f / "plain", "old", 0644);
             return true;
         },
         "plain/design.json", "", "", "Not a directory"},
        {"a folder",
         [](const fs::path& f) {
             fs::create_directory(f / "design.json");
             make_file(f / "design.json" / "inside.txt", "old", 0644);
             return true;
         },
         "design.json", "", "", "Is a directory"},
        {"a link to a folder",
         [](const fs::path& f) {
             fs::create_directory(f / "data");
             fs::create_symlink("data", f / "link.json");
             return true;
         },
         "link.json", "", "", "Is a directory (a link to \"{folder}/data\")"},
        {"a FIFO without a reader", [](const fs::path& f) { return ::mkfifo((f / "pipe").c_str(), 0644) == 0; }, "pipe",
         "", "", "it is not a regular file (a FIFO)"},
        {"a link to a FIFO",
         [](const fs::path& f) {
             fs::create_symlink("pipe", f / "link.json");
             return ::mkfifo((f / "pipe").c_str(), 0644) == 0;
         },
         "link.json", "", "", "it is not a regular file (a link to a FIFO \"{folder}/pipe\")"},
        {"a unix socket", [](const fs::path& f) { return make_socket(f / "socket"); }, "socket", "", "",
         "it is not a regular file (a socket)"},
        // Creating a device node needs privilege; the node made here is the harmless null device.
        {"a character device",
         [](const fs::path& f) { return ::mknod((f / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "device", "", "", "it is not a regular file (a character device)"},
        {"a loop of links",
         [](const fs::path& f) {
             fs::create_symlink("b", f / "a");
             fs::create_symlink("a", f / "b");
             return true;
         },
         "a", "", "", "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        if (!c.plant(folder.path())) {
            std::cout << "[  SKIPPED ] " << c.what << ": cannot be created here (" << std::strerror(errno) << ")\n";
            continue;
        }
        auto expected = contents(folder.path());
        const fs::path target = folder / c.target;
        const std::string outcome = within_two_seconds([&] { write_file_atomically(target, content); }, folder.path());
        if (c.refusal.empty()) {
            EXPECT_EQ(outcome, "");
            expected[c.holder] = "file " + c.mode + " " + content;
        } else {
            std::string reason = c.refusal;
            if (const auto at = reason.find("{folder}"); at != std::string::npos)
                reason.replace(at, 8, folder.path().string());
            // The message may go on to name the step that failed.
            const std::string expected_start = "cannot write \"" + target.string() + "\": " + reason;
            EXPECT_EQ(outcome.substr(0, expected_start.size()), expected_start) << outcome;
        }
        EXPECT_EQ(contents(folder.path()), expected);
    }
}

// Writers that used a fixed temporary name followed a link planted there and wrote through
// it. No planted name may be written through, and each stays as it was.
TEST(AtomicFile, NamesPlantedBesideTheTargetAreNeverWrittenThrough)
{
    const ScopedUmask umask(022);
    ScratchFolder folder;
    fs::create_directory(folder / "elsewhere");
    make_file(folder / "elsewhere" / "precious", "keep me", 0644);
    for (const char* name : {".design.json.part", ".design.json.tmp", "design.json.tmp", ".design.json.swp",
                             "design.json~", ".design.json"})
        fs::create_symlink("elsewhere/precious", folder / name);
    auto expected = contents(folder.path());

    for (int round = 0; round < 20; ++round) {
        const std::string content = "version " + std::to_string(round);
        write_file_atomically(folder / "design.json", content);
        expected["design.json"] = "file 0644 " + content;
        ASSERT_EQ(contents(folder.path()), expected) << "round " << round;
    }
}

// The temporary name is short and cut to the folder's limit, so any name the folder allows
// works, including one of multi-byte characters.
TEST(AtomicFile, NamesUpToTheFolderLimitWork)
{
    ScratchFolder folder;
    const long name_max = ::pathconf(folder.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 240);
    std::string accented;
    while (accented.size() + 2 + 5 <= static_cast<std::size_t>(name_max)) accented += "\xc3\xa9";
    for (const std::string& name :
         {std::string(235, 'n') + ".json", std::string(static_cast<std::size_t>(name_max), 'n'), accented + ".json"}) {
        SCOPED_TRACE(name.size());
        write_file_atomically(folder / name, "first");
        write_file_atomically(folder / name, "second");
        EXPECT_EQ(read_plain(folder / name), "second");
        EXPECT_EQ(folder.listing(), std::vector<std::string>{name});
        fs::remove(folder / name);
    }
}

// Two writers of one file (two runs exporting into one folder) and a reader: every read sees
// one whole version, and the file ends as one of them with nothing else left in the folder.
TEST(AtomicFile, ConcurrentWritersEachLeaveACompleteFile)
{
    ScratchFolder folder;
    const auto target = folder / "figure_1.png";
    const std::string first = std::string(65536, 'a') + "end of the first";
    const std::string second = std::string(70000, 'b') + "end of the second";

    std::atomic<bool> writing{true};
    std::atomic<int> torn_reads{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (writing) {
            const std::string seen = read_plain(target);
            if (seen.empty()) continue;  // not written yet
            ++reads;
            if (seen != first && seen != second) ++torn_reads;
        }
    });
    std::vector<std::string> errors(2);
    const auto writer = [&](const std::string& content, std::string& error) {
        for (int i = 0; i < 50 && error.empty(); ++i)
            error = outcome_of([&] { write_file_atomically(target, content); });
    };
    std::thread a(writer, std::cref(first), std::ref(errors[0]));
    std::thread b(writer, std::cref(second), std::ref(errors[1]));
    a.join();
    b.join();
    writing = false;
    reader.join();

    EXPECT_EQ(errors, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(torn_reads, 0) << "of " << reads << " reads";
    const std::string last = read_plain(target);
    EXPECT_TRUE(last == first || last == second);
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"figure_1.png"});
}

// Every way a save can fail after the temporary file exists, or cannot be made: the old file
// must survive unchanged, no temporary file may be left next to it, and the error names the
// path and the reason.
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

// A signal arriving while a large file is written. When the signal would end the process, the
// temporary file goes with it and the process still ends by that signal; when the program
// ignores or handles the signal itself, the write is left alone and completes.
TEST(AtomicFile, SignalDuringAWriteLeavesNoTemporaryFile)
{
    enum class Before { DefaultAction, Ignored, OwnHandler };
    const struct {
        const char* what;
        int signal_number;
        Before before;
    } cases[] = {
        {"SIGTERM with its default action", SIGTERM, Before::DefaultAction},
        {"SIGINT with its default action", SIGINT, Before::DefaultAction},
        {"SIGTERM ignored by the program", SIGTERM, Before::Ignored},
        {"SIGINT handled by the program, as a search stops on it", SIGINT, Before::OwnHandler},
    };
    constexpr std::size_t kSize = std::size_t{64} << 20;  // long enough to be caught writing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto target = folder / "big.dat";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.before == Before::Ignored) std::signal(c.signal_number, SIG_IGN);
            if (c.before == Before::OwnHandler) {
                struct sigaction own {};
                own.sa_handler = [](int) {};  // a search would set its stop flag here
                ::sigaction(c.signal_number, &own, nullptr);
            }
            const std::string content(kSize, 'x');
            try {
                write_file_atomically(target, content);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }

        // Wait until the child is writing: its temporary file has content; then hold it there.
        bool writing = false;
        int status = 0;
        for (auto until = std::chrono::steady_clock::now() + 30s;
             !writing && std::chrono::steady_clock::now() < until;) {
            for (const auto& entry : fs::directory_iterator(folder.path())) {
                std::error_code ignored;
                writing |= entry.path().filename() != "big.dat" && fs::file_size(entry.path(), ignored) > 0;
            }
            if (!writing) std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(::kill(child, SIGSTOP), 0);
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(writing && WIFSTOPPED(status)) << "the child never started writing";
        ASSERT_FALSE(fs::exists(target)) << "the write ended before the signal; make it larger";

        ASSERT_EQ(::kill(child, c.signal_number), 0);
        ASSERT_EQ(::kill(child, SIGCONT), 0);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.before == Before::DefaultAction) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << "status " << status;
            EXPECT_EQ(folder.listing(), std::vector<std::string>{});
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            EXPECT_EQ(folder.listing(), std::vector<std::string>{"big.dat"});
            EXPECT_EQ(fs::file_size(target), kSize);
        }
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
    ASSERT_TRUE(make_socket(folder / "socket"));

    const struct {
        std::filesystem::path path;
        std::size_t limit;
        std::string reason;
    } cases[] = {
        {folder / "missing.json", 100, "No such file or directory"},
        {folder / "sub", 100, "Is a directory"},
        {folder / "twelve_bytes", 11, "the file is larger than the limit of 11 bytes"},
        {folder / "pipe", 100, "not a regular file but a named pipe (FIFO)"},
        {folder / "socket", 100, "not a regular file but a socket"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::error_without_waiting(c.path, [&] { read_text_file(c.path, c.limit); }),
                  "cannot read \"" + c.path.string() + "\": " + c.reason);
    }
}

}  // namespace
}  // namespace vantorel
