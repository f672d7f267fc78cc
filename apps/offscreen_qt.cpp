#include "offscreen_qt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vantorel {

std::unique_ptr<QApplication> start_offscreen_qt(char* argv0)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        // Qt wants a private runtime folder; without a session there is none.
        const std::string dir = "/tmp/vantorel-runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        if (chmod(dir.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    static int qt_argc = 1;
    static char* qt_argv[] = {argv0, nullptr};
    return std::make_unique<QApplication>(qt_argc, qt_argv);
}

}  // namespace vantorel
