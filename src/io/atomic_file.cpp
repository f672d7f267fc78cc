#include "io/atomic_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/json_text.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

std::string reason_text(int error_number) { return std::generic_category().message(error_number); }

std::string in_quotes(const fs::path& path) { return "\"" + path.string() + "\""; }

[[noreturn]] void fail_write(const fs::path& path, int error_number, const std::string& step)
{
    std::string message = "cannot write " + in_quotes(path) + ": " + reason_text(error_number);
    if (!step.empty()) message += " (" + step + ")";
    throw FileError(message);
}

[[noreturn]] void fail_read(const fs::path& path, const std::string& reason)
{
    // The path comes from the user or a file: shown with its control characters escaped.
    throw FileError("cannot read \"" + printable_text(path.string()) + "\": " + reason);
}

struct DescriptorCloser {
    int fd;
    ~DescriptorCloser()
    {
        if (fd >= 0) ::close(fd);
    }
};

// What kind of file a mode describes, for the message that refuses to write it.
const char* kind_of(mode_t mode)
{
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// ---- Temporary files removed when a signal ends the process ----
//
// A write registers its temporary file here for as long as the file exists. The handler may
// run at any moment on any thread, so it uses only what is async-signal-safe: lock-free
// atomics, fixed buffers, unlink(), sigaction() and raise(). A slot is Claimed while one side
// owns its buffer and Live while the handler may remove the file it names. The handler claims
// a Live slot before reading the buffer, so an owner never rewrites a path being read.
namespace removal {

constexpr int kFree = 0;
constexpr int kClaimed = 1;
constexpr int kLive = 2;

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// Writes beyond this many at once go unregistered: a signal then leaves their temporaries.
std::array<Slot, 32> slots;

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

void remove_and_end(int signal_number)
{
    for (Slot& slot : slots) {
        int expected = kLive;
        // Kept for good: the process ends below, so no owner may reuse the buffer.
        if (slot.state.compare_exchange_strong(expected, kClaimed)) ::unlink(slot.path);
    }
    // Installed only over the default action (see install_once), so the process now ends the
    // way it would have without us. The signal stays blocked while the handler runs and is
    // delivered, with the default action, as soon as it returns.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
}

// Takes over the signals that would end the process by their default action. A program that
// handles or ignores a signal keeps it: a search stopped by SIGINT, say, must still be able to
// write its result, which it could not if its temporary file had been removed under it.
void install_once()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal_number : kSignals) {
            struct sigaction current {};
            if (::sigaction(signal_number, nullptr, &current) != 0) continue;
            if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction ours {};
            ours.sa_handler = remove_and_end;
            sigfillset(&ours.sa_mask);
            ::sigaction(signal_number, &ours, nullptr);
        }
    });
}

// Blocks the removal signals on this thread while alive: a signal handled here between the
// creation of a temporary file and its registration would leave the file behind.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal_number : kSignals) sigaddset(&held, signal_number);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// A free slot, now Claimed by the caller, or nullptr when all are in use.
Slot* claim()
{
    for (Slot& slot : slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kClaimed)) return &slot;
    }
    return nullptr;
}

// Gives a slot back. A Live slot the handler has claimed meanwhile stays with the handler.
void release(Slot* slot, bool live)
{
    if (slot == nullptr) return;
    if (!live) {
        slot->state.store(kFree);
        return;
    }
    int expected = kLive;
    slot->state.compare_exchange_strong(expected, kFree);
}

}  // namespace removal

// ---- The temporary file ----

// Up to `count` random letters and digits, from the kernel's generator when it answers at
// once, else from the clock, the process id and a counter.
std::string random_text(std::size_t count)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";  // 32: five bits each
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        static std::atomic<std::uint64_t> counter{0};
        bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15ull);
        bits ^= bits >> 31;  // spread the low-entropy parts over all the bits used
        bits *= 0xBF58476D1CE4E5B9ull;
        bits ^= bits >> 29;
    }
    std::string text;
    for (std::size_t i = 0; i < count && i < 12; ++i, bits >>= 5) text.push_back(kAlphabet[bits & 31]);
    return text;
}

// "." + the start of the target's name + "." + random letters + ".tmp": hidden, easy to trace
// back to its file by eye, unpredictable, and short, so that a target name right at the
// folder's limit still leaves room for it.
std::string temporary_name(std::string_view target_name, std::size_t name_max)
{
    constexpr std::size_t kFixed = 6;  // the two dots and ".tmp"
    const std::size_t random_count = std::clamp<std::size_t>(name_max > kFixed ? name_max - kFixed : 0, 4, 12);
    const std::size_t room = name_max > kFixed + random_count ? name_max - kFixed - random_count : 0;
    std::size_t prefix_length = std::min<std::size_t>({16, target_name.size(), room});
    // Cut at a character boundary so that the name stays valid UTF-8.
    while (prefix_length > 0 && prefix_length < target_name.size() &&
           (static_cast<unsigned char>(target_name[prefix_length]) & 0xC0) == 0x80)
        --prefix_length;
    return "." + std::string(target_name.substr(0, prefix_length)) + "." + random_text(random_count) + ".tmp";
}

// The longest file name the folder allows.
std::size_t name_limit(int folder_fd)
{
    const long limit = ::fpathconf(folder_fd, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// A new file in the target's folder, removed (and its registration dropped) unless renamed.
class TemporaryFile {
public:
    // Creates the file exclusively, never through a link, readable only by the owner until
    // its final permissions are set. `folder_path` is the folder's absolute path, for the
    // signal handler, which cannot use the descriptor.
    static TemporaryFile create(int folder_fd, const fs::path& folder_path, const std::string& target_name,
                                const fs::path& target_for_messages)
    {
        removal::install_once();
        const std::size_t name_max = name_limit(folder_fd);
        const std::string folder_text = folder_path.string();
        const std::string prefix = folder_text.empty() || folder_text.back() == '/' ? folder_text : folder_text + "/";

        removal::SignalsHeld held;
        removal::Slot* slot =
            !folder_path.is_absolute() || prefix.size() + name_max >= PATH_MAX ? nullptr : removal::claim();
        int last_error = EEXIST;
        for (int attempt = 0; attempt < 100 && last_error == EEXIST; ++attempt) {
            std::string name = temporary_name(target_name, name_max);
            if (slot != nullptr) std::memcpy(slot->path, (prefix + name).c_str(), prefix.size() + name.size() + 1);
            const int fd =
                ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                if (slot != nullptr) slot->state.store(removal::kLive);
                return TemporaryFile(folder_fd, fd, std::move(name), slot);
            }
            last_error = errno;
        }
        removal::release(slot, false);
        fail_write(target_for_messages, last_error, "creating a temporary file in " + in_quotes(folder_path));
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    ~TemporaryFile()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlinkat(folder_fd_, name_.c_str(), 0);
        removal::release(slot_, true);
    }

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }

    // Closes the descriptor; returns 0 or the errno of the failed close.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

    // After the rename the name is the target's: nothing is left to remove.
    void renamed()
    {
        name_.clear();
        removal::release(std::exchange(slot_, nullptr), true);
    }

private:
    TemporaryFile(int folder_fd, int fd, std::string name, removal::Slot* slot)
        : folder_fd_(folder_fd), fd_(fd), name_(std::move(name)), slot_(slot)
    {
    }

    int folder_fd_;
    int fd_;
    std::string name_;
    removal::Slot* slot_;
};

// ---- Where the content goes ----

// The regular file a write replaces or creates: its folder, its name there, and its status
// when it exists.
struct Destination {
    fs::path folder;
    std::string name;
    bool exists = false;
    struct stat existing {};
};

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// Follows `path` through symbolic links to the name that will hold the content. Refuses
// folders, devices, FIFOs and sockets from their status alone: opening a FIFO without a
// reader would block, and opening a device can act on it.
Destination find_destination(const fs::path& path)
{
    constexpr int kMaxLinks = 40;  // as the kernel allows when it resolves a path
    fs::path current = path;
    for (int links = 0;; ++links) {
        if (!current.has_filename()) fail_write(path, EISDIR, "the path names no file");
        const std::string via = links == 0 ? "" : "a link to " + in_quotes(current);
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) fail_write(path, errno, via);
            return {folder_of(current), current.filename().string(), false, {}};
        }
        if (S_ISREG(info.st_mode)) return {folder_of(current), current.filename().string(), true, info};
        if (S_ISDIR(info.st_mode)) fail_write(path, EISDIR, via);
        if (!S_ISLNK(info.st_mode)) {
            const std::string kind = kind_of(info.st_mode);
            throw FileError("cannot write " + in_quotes(path) + ": it is not a regular file (" +
                            (links == 0 ? kind : "a link to " + kind + " " + in_quotes(current)) + ")");
        }
        if (links == kMaxLinks) fail_write(path, ELOOP, "");

        char text[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), text, sizeof text);
        if (length < 0) fail_write(path, errno, "reading the link " + in_quotes(current));
        if (static_cast<std::size_t>(length) == sizeof text) fail_write(path, ENAMETOOLONG, "reading the link");
        const fs::path target(std::string(text, static_cast<std::size_t>(length)));
        // A relative link is read from the link's folder; the kernel resolves "dir/../x" in
        // that joined text exactly as it would when following the link.
        current = target.is_absolute() || !current.has_parent_path() ? target : current.parent_path() / target;
    }
}

// 0666 less the umask: the permissions a new file would get. /proc reports the umask without
// changing it; umask() reads it only by setting it, which races with other threads creating
// files, so it is the fallback.
mode_t new_file_mode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        char* end = nullptr;
        const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
        if (end != line.c_str() + 6) return 0666 & ~static_cast<mode_t>(mask);
    }
    static std::mutex reading;
    const std::lock_guard lock(reading);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void write_file_atomically(const fs::path& path, std::string_view content)
{
    const Destination destination = find_destination(path);

    // The temporary file and the rename use the folder's descriptor, so both happen in the
    // same folder even if its path changes meanwhile.
    const int folder_fd = ::open(destination.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) fail_write(path, errno, "opening the folder " + in_quotes(destination.folder));
    const DescriptorCloser folder_closer{folder_fd};
    // The signal handler removes by path; a relative one would change meaning with chdir().
    std::error_code no_cwd;
    const fs::path absolute_folder = fs::absolute(destination.folder, no_cwd);
    const fs::path& folder_path = no_cwd ? destination.folder : absolute_folder;

    TemporaryFile temporary = TemporaryFile::create(folder_fd, folder_path, destination.name, path);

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

    // The replacement keeps what it can of the file it replaces. Owner and group first: a
    // change of owner clears the set-user-ID bits the mode may restore. Only a privileged
    // process (or a group member, for the group) may set them, so a refusal is not an error.
    mode_t mode = new_file_mode();
    if (destination.exists) {
        const struct stat& old = destination.existing;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int refused = ::fchown(temporary.fd(), old.st_uid, old.st_gid);
        }
        mode = old.st_mode & 07777;
    }
    if (::fchmod(temporary.fd(), mode) != 0) fail_write(path, errno, "setting the permissions of the temporary file");
    if (::fsync(temporary.fd()) != 0) fail_write(path, errno, "flushing the temporary file");
    if (const int error = temporary.close(); error != 0) fail_write(path, error, "closing the temporary file");

    if (::renameat(folder_fd, temporary.name().c_str(), folder_fd, destination.name.c_str()) != 0)
        fail_write(path, errno, "replacing the file with the temporary file");
    temporary.renamed();

    // Make the rename itself durable. The file is already in place, so a failure here is
    // not reported: there is nothing the caller could do about it.
    ::fsync(folder_fd);
}

std::string read_text_file(const fs::path& path, std::size_t max_bytes)
{
    const auto refuse_unless_regular = [&path](const struct stat& info) {
        if (S_ISREG(info.st_mode)) return;
        if (S_ISDIR(info.st_mode)) fail_read(path, reason_text(EISDIR));
        const char* what = S_ISFIFO(info.st_mode)   ? "a named pipe (FIFO)"
                           : S_ISCHR(info.st_mode)  ? "a character device"
                           : S_ISBLK(info.st_mode)  ? "a block device"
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
    const DescriptorCloser closer{fd};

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
