#pragma once
// The progress line the headless entries draw on standard error while a search or a study
// runs: "search  42 %  280/675 designs  0:03 to go", then "... done in 0:05". On a terminal it
// is redrawn in place; elsewhere (a log file) each update is a line of its own. Updates are
// shown at most every 250 ms, so that a fast run does not spend its time writing.

#include <chrono>
#include <cstddef>
#include <string>

namespace vantorel {

// m:ss, or h:mm:ss from an hour on.
std::string clock_text(double seconds);

class ProgressLine {
public:
    // `what` leads the line ("search", "sweep").
    ProgressLine(std::string what, bool terminal);

    // `done` of `total` designs, with the time to go at the mean pace so far. The percentage
    // stays below 100 until finish(): a run may end with fewer designs than it expected.
    void update(long long done, long long total);
    // The last line, with the time the run took.
    void finish(long long done, long long total);
    // Ends a line drawn in place, so that a message after it starts on a line of its own.
    void abandon();

private:
    using Clock = std::chrono::steady_clock;
    std::string counts(long long percent, long long done, long long total) const;
    void show(const std::string& line, bool last);

    std::string what_;
    bool terminal_;
    Clock::time_point start_, last_shown_;
    bool shown_ = false;
    std::size_t width_ = 0;
};

}  // namespace vantorel
