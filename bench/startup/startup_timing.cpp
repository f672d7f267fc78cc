// The start-up of a whole program, as a batch job or a trade study on a cluster meets it: the
// wall-clock time from starting the process to its end, the dynamic loader's work, our static
// initialisers and the calculation included. Runs the command a number of times (after one
// untimed run that brings its files into the page cache) with standard output and standard
// error on /dev/null, and prints the median, the fastest and the slowest run.
//
//   startup_timing [--runs N] -- PROGRAM [ARGUMENT...]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "../timed_process.h"

using vantorel::bench::StandardError;
using vantorel::bench::timed_process_seconds;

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
    const std::vector<std::string> command(argv + first, argv + argc);
    // One run of the command; its wall-clock time in milliseconds.
    const auto timed_run = [&command] { return 1e3 * timed_process_seconds(command, StandardError::Discarded); };
    std::string shown;
    for (int i = first; i < argc; ++i) shown += (i > first ? " " : "") + std::string(argv[i]);
    try {
        timed_run();
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) ms.push_back(timed_run());
        std::sort(ms.begin(), ms.end());
        std::printf("%-70s median %7.2f ms  (fastest %.2f, slowest %.2f, %d runs)\n", shown.c_str(), ms[ms.size() / 2],
                    ms.front(), ms.back(), runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
