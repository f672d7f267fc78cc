#pragma once
// One whole run of a program as a process of its own, timed from its start to its end: the
// benchmarks that time what a user or a batch job starts (an entry's start-up, a headless
// search) share it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace vantorel::bench {

enum class StandardError { Shown, Discarded };

// Runs `words` (the program, then its arguments) with standard output on /dev/null and
// standard error shown or discarded; the wall-clock time in seconds. Throws when the program
// cannot be started or does not end with exit status 0.
inline double timed_process_seconds(std::vector<std::string> words, StandardError standard_error)
{
    if (words.empty()) throw std::runtime_error("no program to run");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (standard_error == StandardError::Discarded)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + words[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("lost the process of " + words[0]);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(words[0] + " did not end with exit status 0");
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace vantorel::bench
