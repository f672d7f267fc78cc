/*
 * Sends each line to the calling thread's redirect when one is set, else to the shared sink, else
 * to standard output.
 */
#include "core/console.h"

#include <cstdio>
#include <mutex>

namespace vantorel {
namespace {

std::mutex g_sink_mutex;
ConsoleSink g_sink;  // empty: standard output
thread_local const ConsoleSink* t_redirect = nullptr;

}  // namespace

void console_write_line(std::string_view line)
{
    if (t_redirect) {
        (*t_redirect)(line);
        return;
    }
    // Held during output too, so lines stay whole and the shared sink must not write here itself.
    std::lock_guard lock(g_sink_mutex);
    if (g_sink) {
        g_sink(line);
    } else {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

void set_console_sink(ConsoleSink sink)
{
    std::lock_guard lock(g_sink_mutex);
    g_sink = std::move(sink);
}

ThreadConsoleRedirect::ThreadConsoleRedirect(ConsoleSink sink) : sink_(std::move(sink)), previous_(t_redirect)
{
    t_redirect = &sink_;
}

// Redirects nest, so they must end in reverse order.
ThreadConsoleRedirect::~ThreadConsoleRedirect() { t_redirect = previous_; }

}  // namespace vantorel
