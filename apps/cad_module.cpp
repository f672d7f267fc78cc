// The CAD exporter as a module of its own: the headless entry loads it (app/cad_module.h) only
// when it writes a STEP or IGES model, so that other runs never load OpenCASCADE.
//
// Only the entry and the interface name are exported; the lower layers linked into the module
// stay private to it (-Wl,--exclude-libs,ALL).

#include <exception>
#include <string>

#include "app/cad_module.h"
#include "cad/cad_export.h"

using namespace vantorel;

extern "C" {

__attribute__((visibility("default"))) extern const char* const vantorel_module_interface;
const char* const vantorel_module_interface = cad_module::kModule.interface_name;

__attribute__((visibility("default"))) bool vantorel_cad_model_text(CadFormat format, std::span<const double> x,
                                                                    std::span<const double> y,
                                                                    const CadOptions& options,
                                                                    const std::optional<Provenance>& provenance,
                                                                    std::string& text, std::string& error)
{
    try {
        text = format == CadFormat::Step ? step_text(x, y, options, provenance) : iges_text(x, y, options, provenance);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "an unknown failure inside OpenCASCADE";
    }
    return false;
}

}  // extern "C"
