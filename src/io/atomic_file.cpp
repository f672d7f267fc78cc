#include "io/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/json_text.h"

namespace vantorel {
namespace {

std::string reason_text(int error_number)
{
    return std::generic_category().message(error_number);
}

std::string in_quotes(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

[[noreturn]] void fail_write(const std::filesystem::path& path, int error_number, const std::string& step)
{
    std::string message = "cannot write " + in_quotes(path) + ": " + reason_text(error_number);
    if (!step.empty()) message += " (" + step + ")";
    throw FileError(message);
}

[[noreturn]] void fail_read(const std::filesystem::path& path, const std::string& reason)
{
    // The path comes from the user or a file: shown with its control characters escaped.
    throw FileError("cannot read \"" + printable_text(path.string()) + "\": " + reason);
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    ~TemporaryFile()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Closes the descriptor; returns 0 or the errno of the failed close.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    // After a successful rename there is nothing left to remove.
    void release() { path_.clear(); }

private:
    int fd_;
    std::filesystem::path path_;
};

// Creates a new file next to the target, named after it and unique to this call.
TemporaryFile create_temporary_beside(const std::filesystem::path& target, const std::filesystem::path& folder)
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    int last_error = EEXIST;
    for (int attempt = 0; attempt < 100 && last_error == EEXIST; ++attempt) {
        const std::string name = "." + target.filename().string() + ".tmp." + std::to_string(::getpid()) + "." +
                                 std::to_string(stamp) + "." + std::to_string(counter++);
        std::filesystem::path candidate = folder / name;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TemporaryFile(fd, std::move(candidate));
        last_error = errno;
    }
    fail_write(target, last_error, "creating a temporary file in " + in_quotes(folder));
}

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view content)
{
    if (!path.has_filename()) fail_write(path, EISDIR, "the path names no file");
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    // The replacement keeps the permission bits of the file it replaces.
    struct stat existing {};
    const bool target_exists = ::stat(path.c_str(), &existing) == 0;
    if (target_exists && S_ISDIR(existing.st_mode)) fail_write(path, EISDIR, "");

    TemporaryFile temporary = create_temporary_beside(path, folder);

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(temporary.fd(), data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail_write(path, errno, "writing the temporary file");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (target_exists && ::fchmod(temporary.fd(), existing.st_mode & 07777) != 0)
        fail_write(path, errno, "copying the permissions of the existing file");
    if (::fsync(temporary.fd()) != 0) fail_write(path, errno, "flushing the temporary file");
    if (const int error = temporary.close(); error != 0) fail_write(path, error, "closing the temporary file");

    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        fail_write(path, errno, "replacing the file with the temporary file");
    temporary.release();

    // Make the rename itself durable. The file is already in place, so a failure here is
    // not reported: there is nothing the caller could do about it.
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        ::fsync(folder_fd);
        ::close(folder_fd);
    }
}

std::string read_text_file(const std::filesystem::path& path, std::size_t max_bytes)
{
    const auto refuse_unless_regular = [&path](const struct stat& info) {
        if (S_ISREG(info.st_mode)) return;
        if (S_ISDIR(info.st_mode)) fail_read(path, reason_text(EISDIR));
        const char* what = S_ISFIFO(info.st_mode)  ? "a named pipe (FIFO)"
                           : S_ISCHR(info.st_mode) ? "a character device"
                           : S_ISBLK(info.st_mode) ? "a block device"
                           : S_ISSOCK(info.st_mode) ? "a socket"
                                                    : "of an unknown type";
        fail_read(path, std::string("not a regular file but ") + what);
    };
    // The type is looked at before the file is opened: opening a FIFO waits for a writer,
    // possibly forever, and opening a device can have effects of its own. Should the path be
    // replaced between this look and the open, O_NONBLOCK keeps the open from waiting and the
    // second look, at what was actually opened, refuses it.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) fail_read(path, reason_text(errno));
    refuse_unless_regular(info);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) fail_read(path, reason_text(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    if (::fstat(fd, &info) != 0) fail_read(path, reason_text(errno));
    refuse_unless_regular(info);
    // A regular file: plain blocking reads from here on.
    if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail_read(path, reason_text(errno));
    const auto too_large = [&] {
        fail_read(path, "the file is larger than the limit of " + std::to_string(max_bytes) + " bytes");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) too_large();

    // Read until the end rather than trusting the size: the file may change meanwhile.
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail_read(path, reason_text(errno));
        }
        if (got == 0) break;
        if (content.size() + static_cast<std::size_t>(got) > max_bytes) too_large();
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

}  // namespace vantorel
