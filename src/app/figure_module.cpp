/*
 * Passes the figures to the renderer module's entry and turns a false return into a
 * std::runtime_error that carries the module's message.
 */
#include "app/figure_module.h"

#include <stdexcept>

namespace vantorel {

std::vector<FigureImages> render_figures(const std::vector<FigureSnapshot>& figures, bool svg,
                                         const std::string& program)
{
    // When loading throws, the static stays uninitialised, so the next call tries again.
    static const LoadedModule module(figure_module::kModule);
    const auto entry = reinterpret_cast<figure_module::Entry>(module.entry());
    std::vector<FigureImages> images;
    std::string error;
    if (!entry(figures, svg, program, images, error)) throw std::runtime_error(error);
    return images;
}

}  // namespace vantorel
