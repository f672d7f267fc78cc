/*
 * Turns counts of finished designs into progress text on standard error. update() and finish()
 * build the line and hand it to show(), which writes it and keeps in shown_ whether a line is
 * still open. update() reads that flag to limit its pace, and abandon() to decide whether a line
 * break is due.
 */
#include "app/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace vantorel {

namespace {
constexpr std::chrono::milliseconds kInterval{250};
}  // namespace

std::string clock_text(double seconds)
{
    // Rounding comes before the choice of form, so 3599.6 s prints as 1:00:00, not 60:00.
    const long long s = std::llround(std::max(seconds, 0.0));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

ProgressLine::ProgressLine(std::string what, bool terminal)
    : what_(std::move(what)), terminal_(terminal), start_(Clock::now())
{
}

std::string ProgressLine::counts(long long percent, long long done, long long total) const
{
    char text[96];
    std::snprintf(text, sizeof text, " %3lld %%  %lld/%lld designs  ", percent, done, total);
    return what_ + text;
}

void ProgressLine::update(long long done, long long total)
{
    const auto now = Clock::now();
    // With no line open, last_shown_ is not consulted, so a first update is drawn at once.
    if (shown_ && now - last_shown_ < kInterval) return;
    last_shown_ = now;
    total = std::max(total, 1LL);
    const long long percent = std::min(99LL, 100 * std::max(done, 0LL) / total);
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // 280 of 675 designs after 2 s leave 2 * 395 / 280 = 2.8 s, shown as 0:03. A done above total
    // gives 0:00.
    const std::string to_go =
        done > 0 ? clock_text(elapsed * static_cast<double>(total - std::min(done, total)) / static_cast<double>(done))
                 : "--:--";
    show(counts(percent, done, total) + to_go + " to go", false);
}

void ProgressLine::finish(long long done, long long total)
{
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    show(counts(100, done, total) + "done in " + clock_text(elapsed), true);
}

void ProgressLine::abandon()
{
    if (terminal_ && shown_) std::cerr << "\n" << std::flush;
    shown_ = false;
}

void ProgressLine::show(const std::string& line, bool last)
{
    if (terminal_) {
        // Blanks over what is left of a longer line before.
        const std::string pad(width_ > line.size() ? width_ - line.size() : 0, ' ');
        // The carriage return goes back to the line's start without erasing it.
        std::cerr << '\r' << line << pad << (last ? "\n" : "") << std::flush;
        width_ = line.size();
    } else {
        std::cerr << line << '\n' << std::flush;
    }
    shown_ = !last;
}

}  // namespace vantorel
