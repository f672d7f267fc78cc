#pragma once
// Loading a part of the program that is a shared module of its own (the figure renderer with
// Qt, the CAD exporter with OpenCASCADE), so that a headless run that draws nothing and writes
// no CAD model never maps those libraries: most of such a run's start-up would be the dynamic
// loader's work on them.
//
// A module is loaded only from the folder of the running executable (read from /proc/self/exe,
// symbolic links resolved) or, for an installed program, from the modules' folder relative to
// it (VANTOREL_MODULE_INSTALL_DIR, set by the build from the install layout). Never from the
// current folder, an environment variable or the library search path: a file someone leaves
// elsewhere is never run. A module names its interface in the symbol
// `vantorel_module_interface`; a module of another interface (a stale build, another version)
// is refused before its entry is called.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vantorel {

// A module that cannot be found, opened, or is of another interface. The message names the
// module and its path ("cannot load the figure renderer /opt/v/bin/x.so: ...").
class ModuleError : public std::runtime_error {
public:
    explicit ModuleError(const std::string& message) : std::runtime_error(message) {}
};

// The folder of the running executable, symbolic links resolved. Throws ModuleError when
// /proc/self/exe cannot be read.
std::filesystem::path executable_folder();

// What the program expects of a module. Both sides are built by one compiler from one source,
// so C++ types cross the entry as they are; `interface_name` changes whenever the entry's
// arguments or the types they carry change, so that a module of another build is refused.
struct ModuleInterface {
    const char* file_name;       // e.g. "libvantorel_render_module.so"
    const char* description;     // the module in messages, e.g. "figure renderer"
    const char* interface_name;  // the module's `vantorel_module_interface`
    const char* entry;           // the symbol of its one entry
};

// A loaded module. It stays loaded until the process ends (Qt and OpenCASCADE register
// exit handlers that must not outlive their code).
class LoadedModule {
public:
    // Loads the module from the folders named above and checks its interface. Throws ModuleError.
    explicit LoadedModule(const ModuleInterface& interface);

    // The address of the entry; throws ModuleError when the module has none.
    void* entry() const;

private:
    ModuleInterface interface_;
    std::filesystem::path path_;
    void* handle_ = nullptr;
};

}  // namespace vantorel
