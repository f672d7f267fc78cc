#include "app/module_loader.h"

#include <dlfcn.h>

#include <string_view>
#include <system_error>
#include <vector>

namespace vantorel {

namespace fs = std::filesystem;

fs::path executable_folder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute())
        throw ModuleError("cannot find the folder of the running program: /proc/self/exe: " + ec.message());
    return exe.parent_path();
}

namespace {
// The loader's last message. glibc keeps it per thread.
std::string loader_error()
{
    const char* error = dlerror();  // NOLINT(concurrency-mt-unsafe): a per-thread state in glibc
    return error ? error : "unknown error";
}
}  // namespace

LoadedModule::LoadedModule(const ModuleInterface& interface) : interface_(interface)
{
    const fs::path folder = executable_folder();
    const std::vector<fs::path> candidates = {
        folder / interface_.file_name,
        (folder / VANTOREL_MODULE_INSTALL_DIR / interface_.file_name).lexically_normal()};
    // The first that exists; when none does, the one beside the program, whose absence the
    // message then reports.
    path_ = candidates.front();
    std::error_code ec;
    for (const fs::path& candidate : candidates)
        if (fs::exists(candidate, ec)) {
            path_ = candidate;
            break;
        }
    const std::string failure = std::string("cannot load the ") + interface_.description + " " + path_.string() + ": ";
    // An absolute path: dlopen searches no folder for it. RTLD_LOCAL keeps the module's own
    // copies of the program's lower layers out of the symbols later modules bind to.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw ModuleError(failure + loader_error());
    const auto* found = static_cast<const char* const*>(dlsym(handle_, "vantorel_module_interface"));
    if (!found || !*found) throw ModuleError(failure + "it names no interface (not a module of this program)");
    if (std::string_view(*found) != interface_.interface_name)
        throw ModuleError(failure + "its interface is \"" + *found + "\", this program needs \"" +
                          interface_.interface_name + "\" (a module of another build)");
}

void* LoadedModule::entry() const
{
    void* address = dlsym(handle_, interface_.entry);
    if (!address)
        throw ModuleError(std::string("cannot load the ") + interface_.description + " " + path_.string() +
                          ": it has no entry " + interface_.entry);
    return address;
}

}  // namespace vantorel
