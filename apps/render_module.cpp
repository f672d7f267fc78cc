// The figure renderer as a module of its own: the headless entries load it (app/figure_module.h)
// only when they draw, so that a run without figures never loads Qt and QCustomPlot.
//
// Only the entry and the interface name are exported; the lower layers linked into the module
// stay private to it (-Wl,--exclude-libs,ALL), so nothing here takes the place of the
// program's own functions or registries.

#include <QApplication>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/figure_module.h"
#include "offscreen_qt.h"
#include "render/render.h"

using namespace vantorel;

extern "C" {

__attribute__((visibility("default"))) extern const char* const vantorel_module_interface;
const char* const vantorel_module_interface = figure_module::kModule.interface_name;

__attribute__((visibility("default"))) bool vantorel_render_figures(const std::vector<FigureSnapshot>& figures,
                                                                    bool svg, const std::string& program,
                                                                    std::vector<FigureImages>& images,
                                                                    std::string& error)
{
    try {
        // Qt keeps a pointer to argv[0] for the application's life.
        static std::string qt_program;
        std::unique_ptr<QApplication> qt;
        if (QApplication::instance() == nullptr) {
            qt_program = program;
            qt = start_offscreen_qt(qt_program.data());
        }
        images.clear();
        for (const FigureSnapshot& figure : figures)
            images.push_back({render_png(figure), svg ? render_svg(figure) : std::string()});
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "an unknown failure while drawing a figure";
    }
    return false;
}

}  // extern "C"
