#pragma once
// The console: every stage line of the calculations goes through this one sink.
// By default lines go to standard output; the window, the tests and the parallel
// search redirect them (per thread, so a worker can collect its own lines).

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/format.h"

namespace vantorel {

using ConsoleSink = std::function<void(std::string_view line)>;

// Writes one line (a newline is added by the sink).
void console_write_line(std::string_view line);

// Replaces the process-wide sink; an empty function restores standard output.
void set_console_sink(ConsoleSink sink);

// While alive, lines written from this thread go to `sink` instead of the process-wide one.
class ThreadConsoleRedirect {
public:
    explicit ThreadConsoleRedirect(ConsoleSink sink);
    ~ThreadConsoleRedirect();
    ThreadConsoleRedirect(const ThreadConsoleRedirect&) = delete;
    ThreadConsoleRedirect& operator=(const ThreadConsoleRedirect&) = delete;

private:
    ConsoleSink sink_;
    const ConsoleSink* previous_;
};

namespace detail {
inline std::string console_text(std::string_view s) { return std::string(s); }
inline std::string console_text(const char* s) { return std::string(s); }
inline std::string console_text(const std::string& s) { return s; }
inline std::string console_text(bool b) { return b ? "True" : "False"; }
inline std::string console_text(double d) { return format_real(d); }
// clang-format off (clang-format 14 mangles a requires clause)
template <typename T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)inline std::string console_text(T i)
{
    return std::to_string(i);
}
// clang-format on
}  // namespace detail

// One console line: the values separated by single blanks, reals in the shared format.
template <typename... Args>
void console_print(const Args&... args)
{
    std::string line;
    bool first = true;
    ((line += (first ? "" : " "), line += detail::console_text(args), first = false), ...);
    console_write_line(line);
}

}  // namespace vantorel
