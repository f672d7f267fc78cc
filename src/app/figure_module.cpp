#include "app/figure_module.h"

#include <stdexcept>

#include "app/module_loader.h"

namespace vantorel {

std::vector<FigureImages> render_figures(const std::vector<FigureSnapshot>& figures, bool svg,
                                         const std::string& program)
{
    static const LoadedModule module(figure_module::kFileName, "figure renderer", figure_module::kInterface);
    const auto entry = reinterpret_cast<figure_module::Entry>(module.entry(figure_module::kEntry));
    std::vector<FigureImages> images;
    std::string error;
    if (!entry(figures, svg, program, images, error)) throw std::runtime_error(error);
    return images;
}

}  // namespace vantorel
