#pragma once
// Figures drawn by the figure renderer, a module of its own (libvantorel_render_module.so,
// built from apps/render_module.cpp over src/render with Qt and QCustomPlot) that is loaded
// at the first call: a headless run that draws nothing never loads Qt.
//
// The module gets the figures as snapshots, plain data made in this process. It holds its own
// copy of the lower layers (they are static libraries), so its figure registry is another,
// empty one: the figures must travel through the entry, never through the registry.

#include <string>
#include <vector>

#include "app/module_loader.h"
#include "figures/figure.h"

namespace vantorel {

// One figure as files: its PNG (kReportPixelWidth wide) and, when asked for, its SVG.
struct FigureImages {
    std::string png;
    std::string svg;
};

// Draws each figure (PNG, and SVG when `svg`) with the renderer module, starting Qt on the
// offscreen platform for the call when the process has no QApplication. `program` is the
// process's argv[0] (Qt's application name). Throws ModuleError when the module cannot be
// loaded and std::runtime_error when a figure cannot be drawn.
std::vector<FigureImages> render_figures(const std::vector<FigureSnapshot>& figures, bool svg,
                                         const std::string& program);

// The module and its entry (app/module_loader.h).
namespace figure_module {
inline constexpr ModuleInterface kModule{.file_name = "libvantorel_render_module.so",
                                         .description = "figure renderer",
                                         .interface_name = "vantorel figure renderer 1",
                                         .entry = "vantorel_render_figures"};
// Fills `images` (one per figure) and returns true, or sets `error` and returns false.
using Entry = bool (*)(const std::vector<FigureSnapshot>& figures, bool svg, const std::string& program,
                       std::vector<FigureImages>& images, std::string& error);
}  // namespace figure_module

}  // namespace vantorel
