// The headless calculation entry: runs the dispatcher once on the parameter store and
// writes the figures and, on request, the result record and the wall contour.

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "core/errors.h"
#include "core/parameters.h"
#include "figures/figure.h"
#include "io/atomic_file.h"
#include "io/efficiency_report.h"
#include "io/error_estimate_text.h"
#include "io/headless_options.h"
#include "io/project_file.h"
#include "io/record_json.h"
#include "io/set_option.h"
#include "io/wall_csv.h"
#include "render/render.h"

using namespace vantorel;

namespace {

// The wall of a result: the record's contour, or the general flow's wall sequences.
bool wall_of(const std::optional<CalculationResult>& result, std::span<const double>& x, std::span<const double>& y)
{
    if (!result) return false;
    if (const auto* g = std::get_if<GeneralFlowResult>(&*result)) {
        x = g->wall_x, y = g->wall_y;
        return true;
    }
    const Record& r = std::get<Record>(*result);
    if (!r.has("contour_x") || !r.has("contour_y")) return false;
    x = r.sequence("contour_x"), y = r.sequence("contour_y");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "vantorel-headless";
    HeadlessOptions options;
    try {
        options = parse_headless_arguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n" << headless_usage(program);
        return 2;
    }
    if (options.help) {
        std::cout << headless_usage(program);
        return 0;
    }

    std::optional<CalculationResult> result;
    try {
        if (options.project) apply_parameters(load_project_file(*options.project), parameters());
        for (const auto& [key, value] : options.sets) parameters().set(key, value);
        result = dispatch::main(nullptr);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    if (const Record* r = result ? std::get_if<Record>(&*result) : nullptr)
        if (const auto line = error_estimate_text(*r, parameters().get_int("n_lines"))) std::cout << *line << "\n";
    std::fflush(stdout);

    try {
        if (options.record) {
            if (!result)
                throw std::runtime_error("the calculation returned no result to write to " + options.record->string());
            const auto* general = std::get_if<GeneralFlowResult>(&*result);
            write_file_atomically(*options.record,
                                  general ? general_flow_to_json(*general) : record_to_json(std::get<Record>(*result)));
        }
        if (options.csv) {
            std::span<const double> x, y;
            if (!wall_of(result, x, y))
                throw std::runtime_error("the calculation returned no wall contour to write to " +
                                         options.csv->string());
            write_file_atomically(*options.csv, wall_to_csv(x, y));
        }
        if (options.report) {
            // The report the window shows after an efficiency run, for the same switches.
            const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
            const Parameters& store = parameters();
            const EfficiencyReport report =
                efficiency_report(record, store.equals("ideal", 1), store.equals("Get_Cf_TIC", 1),
                                  store.equals("Get_Cf_TOP", 1), !store.equals("Boundary_Layer_displacement", 0));
            if (!report.exportable || report.text.empty())
                throw std::runtime_error("no efficiency report to write to " + options.report->string() + ":\n" +
                                         (report.text.empty() ? "set Get_Cf_TIC or Get_Cf_TOP to 1" : report.text));
            write_file_atomically(*options.report, report.text);
        }
        if (options.figures && !registered_figures().empty()) {
            // Figures are drawn with Qt widgets; no display is needed for files.
            if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
                // Qt wants a private runtime folder; without a session there is none.
                const std::string dir = "/tmp/vantorel-runtime-" + std::to_string(getuid());
                mkdir(dir.c_str(), 0700);
                if (chmod(dir.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            }
            int qt_argc = 1;
            char* qt_argv[] = {argv[0], nullptr};
            QApplication app(qt_argc, qt_argv);
            for (const auto& path : export_registered_figures(options.figures_dir, options.svg))
                std::cerr << "wrote " << path.string() << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
