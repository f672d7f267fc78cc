#pragma once
// Helpers for the file tests: a scratch folder per test, and a way to make writes fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vantorel::test {

// An empty folder of a new, unpredictable name that only this user can enter (mkdtemp),
// removed with its content at the end of the test. FIFOs and sockets the tests need are made
// in here, never taken from the machine.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = (std::filesystem::temp_directory_path() /
                            ("vantorel-io-" + std::string(info->test_suite_name()) + "-" + info->name() + "-XXXXXX"))
                               .string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + name);
        path_ = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Names of everything in the folder, sorted.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void write_plain(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

inline std::string read_plain(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// While alive, no file of this process can grow beyond `bytes`: a longer write fails with
// EFBIG, the way a full disk makes it fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // else the process is killed
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

// Runs `read` on a thread of its own and gives the message of the exception it throws, or ""
// when it returns. A read still running after ten seconds waits on the FIFO at `path` for a
// writer: one is opened to release it, and the test fails instead of hanging.
template <typename Read>
std::string error_without_waiting(const std::filesystem::path& path, Read read)
{
    auto done = std::async(std::launch::async, [&read]() -> std::string {
        try {
            read();
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    });
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << path << ": the read waits for a writer";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    return done.get();
}

// Permission bits do not stop the superuser, so tests of an unwritable folder need
// an ordinary user.
inline bool permissions_are_enforced() { return ::geteuid() != 0; }

}  // namespace vantorel::test
