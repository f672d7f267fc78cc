#pragma once
// Loading a part of the program that is a shared module of its own (the figure renderer with
// Qt, the CAD exporter with OpenCASCADE), so that a headless run that draws nothing and writes
// no CAD model never maps those libraries: most of such a run's start-up would be the dynamic
// loader's work on them.
//
// A module is loaded only from the folder of the running executable (read from /proc/self/exe,
// symbolic links resolved) or, for an installed program, from the modules' library folder beside that
// folder (VANTOREL_MODULE_INSTALL_DIR, the build's relative path from the installed bin
// folder to the modules' folder). Never from the current folder, an environment variable or the library search path:
// a file someone leaves elsewhere is never run. A module carries its interface name in the
// symbol `vantorel_module_interface`; a module of another interface (a stale build, another
// version) is refused before any of its entries is called.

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

// A loaded module. It stays loaded until the process ends (Qt and OpenCASCADE register
// exit handlers that must not outlive their code).
class LoadedModule {
public:
    // Loads `file_name` (e.g. "libvantorel_render_module.so") from the folders above and checks
    // that its `vantorel_module_interface` equals `interface_name`; `description` names the
    // module in messages ("figure renderer"). Throws ModuleError.
    LoadedModule(const std::string& file_name, const std::string& description, const std::string& interface_name);

    // The address of the entry `name`; throws ModuleError when the module has none.
    void* entry(const char* name) const;

    const std::filesystem::path& path() const { return path_; }

private:
    std::string description_;
    std::filesystem::path path_;
    void* handle_ = nullptr;
};

}  // namespace vantorel
