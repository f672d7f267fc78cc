// The start-up of a whole program, as a batch job or a trade study on a cluster meets it: the
// wall-clock time from starting the process to its end, the dynamic loader's work, our static
// initialisers and the calculation included. Runs the command a number of times (after one
// untimed run that brings its files into the page cache) with standard output and standard
// error on /dev/null, and prints the median, the fastest and the slowest run.
//
//   startup_timing [--runs N] -- PROGRAM [ARGUMENT...]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One run of the command; its wall-clock time in milliseconds. Throws when it cannot be
// started or does not end with exit status 0.
double timed_run(const std::vector<char*>& command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, command[0], &actions, nullptr, command.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error(std::string("cannot start ") + command[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("lost the process");
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(command[0]) + " did not end with exit status 0");
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 21;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--runs" && first + 1 < argc) {
            runs = std::atoi(argv[++first]);
        } else if (a == "--") {
            ++first;
            break;
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] -- PROGRAM [ARGUMENT...]\n", argv[0]);
            return 2;
        }
    }
    if (first >= argc || runs < 1) {
        std::fprintf(stderr, "usage: %s [--runs N] -- PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    std::vector<char*> command(argv + first, argv + argc);
    command.push_back(nullptr);
    std::string shown;
    for (int i = first; i < argc; ++i) shown += (i > first ? " " : "") + std::string(argv[i]);
    try {
        timed_run(command);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) ms.push_back(timed_run(command));
        std::sort(ms.begin(), ms.end());
        std::printf("%-70s median %7.2f ms  (fastest %.2f, slowest %.2f, %d runs)\n", shown.c_str(), ms[ms.size() / 2],
                    ms.front(), ms.back(), runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
