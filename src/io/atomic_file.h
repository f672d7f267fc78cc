#pragma once
// Whole-file reads and writes for every file the program writes (project files, records,
// walls, reports, DXF, figures).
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

// Creates or replaces `path` with `content`. Throws FileError; on failure the previous file
// at `path`, if any, is untouched and no temporary file is left.
//
// - A regular file is replaced as a whole; the new file keeps its permission bits (and,
//   where the process may set them, its owner and group). A new file gets 0666 less the
//   umask.
// - A symbolic link stays a link: the file it leads to is replaced (or, for a link that
//   leads to a missing name in an existing folder, created).
// - A folder, device, FIFO or socket, directly or behind links, is refused without being
//   opened: `cannot write "/x/pipe": it is not a regular file (a FIFO)`.
//
// The temporary file is created exclusively under a short unpredictable name, so it never
// follows a link planted beside the target, two writers never share one, and a target name
// up to the folder's name limit works. Concurrent writers of one target each leave a
// complete file; the last rename wins.
//
// When SIGINT, SIGTERM or SIGHUP would end the process (their default action, and no
// handler of the program's own when the first write starts), the temporary files of writes
// in progress are removed before the process ends. A program that handles these signals
// itself keeps them; its writes finish or fail as usual.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

// The whole content of a regular file, byte for byte. Throws FileError when the file is
// missing, unreadable, not a regular file (refused without opening it, so a FIFO never
// blocks), or larger than `max_bytes`.
std::string read_text_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace vantorel
