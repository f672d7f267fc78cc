/*
 * Runs the CAD exporter through its loaded module and turns a false return from the entry into a
 * CadError carrying the entry's error text.
 */
#include "app/cad_module.h"

namespace vantorel {

std::string cad_model_text(CadFormat format, std::span<const double> x, std::span<const double> y,
                           const CadOptions& options, const std::optional<Provenance>& provenance)
{
    // Static, so later calls reuse the module; if loading throws, the next call tries again.
    static const LoadedModule module(cad_module::kModule);
    const auto entry = reinterpret_cast<cad_module::Entry>(module.entry());
    std::string text, error;
    if (!entry(format, x, y, options, provenance, text, error)) throw CadError(error);
    return text;
}

}  // namespace vantorel
