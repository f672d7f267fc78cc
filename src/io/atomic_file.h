#pragma once
// Whole-file reads and writes for the files a user keeps (project files, exports).
//
// A write never leaves a half-written file behind: the content goes to a temporary file
// in the target's folder, which is flushed to disk and then renamed over the target. If
// any step fails the temporary file is removed and the previous file stays as it was.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantorel {

// A file could not be read or written. The message names the path and the reason, e.g.
// `cannot write "/tmp/a/b.json": No such file or directory`.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

// Creates or replaces `path` with `content`. The new file keeps the permission bits of the
// file it replaces; a new file gets the usual ones (0666 less the umask). Throws FileError;
// on failure the previous file at `path`, if any, is untouched.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

// The whole content of a regular file, byte for byte. Throws FileError when the file is
// missing, unreadable, not a regular file (refused without opening it, so a FIFO never
// blocks), or larger than `max_bytes`.
std::string read_text_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace vantorel
