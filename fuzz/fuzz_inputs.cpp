// Fuzz target for the two readers of outside input: the project-file loader and the
// headless --set option. The first byte picks the reader.
//
// A project text is either refused with ProjectFileError or loads; a loaded file, applied to
// a fresh store and saved again, must load again to the same members.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/parameters.h"
#include "io/project_file.h"
#include "io/set_option.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        ProjectData loaded;
        try {
            loaded = parse_project_text(text, "fuzz.json");
        } catch (const ProjectFileError&) {
            return 0;
        }
        Parameters store;
        apply_parameters(loaded, store);
        const ProjectData again = parse_project_text(project_file_text(store), "saved.json");
        Parameters second;
        apply_parameters(again, second);
        if (second.list_set_values() != store.list_set_values()) std::abort();
    } else {
        try {
            parse_set_option(text);
        } catch (const UsageError&) {
        }
    }
    return 0;
}
