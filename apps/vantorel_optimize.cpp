// The headless design search: runs main_opt once on the parameter store (optimize_TIC or
// optimize_TOP selects the search) and prints its lines; --record writes the optimum and
// --figures the optimum's contour and the search's history. A search that finds no valid
// design ends with exit status 1 and writes nothing.
//
// Standard output carries the search's lines only and is the same for every option (thread
// count, progress, figures); the progress line and the names of written figures go to stderr.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/entries.h"
#include "app/figure_module.h"
#include "app/progress_line.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/format.h"
#include "figures/figure.h"
#include "figures/nozzle_figures.h"
#include "figures/titles.h"
#include "io/atomic_file.h"
#include "io/design_from_store.h"
#include "io/headless_options.h"
#include "io/parameters.h"
#include "io/project_file.h"
#include "io/propellants.h"
#include "io/provenance.h"
#include "io/record_json.h"
#include "io/set_option.h"
#include "io/validation.h"
#include "optimization/optimization.h"
#include "performance/cf_main.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {


const char* const kContourFigure = "optimum_contour.png";
const char* const kHistoryFigure = "search_history.png";

// The designs the searches the store switches on evaluate at most: every grid point of every
// level (a design that leaves the envelope or separates skips the rest of its row). Read
// after the search inputs were checked.
long long expected_designs(const Parameters& store)
{
    const SearchSettings s = search_settings_from_store(store);
    const long long n = s.resolution, depth = s.depth;
    long long designs = 0;
    if (store.equals("optimize_TIC", 1)) designs += depth * n * n;
    if (store.equals("optimize_TOP", 1)) designs += depth * n * n * n;
    return designs;
}

// The two figures of a search: the contour axes show each design as the search takes it and
// at the end the optimum's contour; the history axes the thrust coefficient of every design
// in search order. Made outside the figure registry: they are written under their own names.
struct SearchFigures {
    Figure contour, history;
    Axes* contour_ax = contour.add_axes();
    Axes* history_ax = history.add_axes();
};

// The optimum's contour, evaluated once more: the same design, point and friction switch the
// search evaluated, so the same wall. Its console lines are not the search's and stay off
// standard output.
void draw_optimum(Axes* ax, const Record& optimum)
{
    const Parameters& store = parameters();
    const NozzleDesign design = design_from_store(store);
    const bool friction = search_settings_from_store(store).friction;
    const double Mach = optimum.real("Ma_max");
    std::string title;
    PerformanceEvaluation ev;
    {
        const ThreadConsoleRedirect quiet([](std::string_view) {});
        if (optimum.has("truncation_max")) {
            const double truncation = optimum.real("truncation_max");
            ev = evaluate_TIC(design, TicPoint{Mach, truncation}, friction);
            title = figure_title(Nozzle::TIC, "optimum") + ": exit Mach number " + format_fixed(Mach, 3) +
                    ", truncation " + format_fixed(truncation, 1) + " %";
        } else {
            const double initial = optimum.real("theta_initial_max"), exit = optimum.real("theta_exit_max");
            ev = evaluate_TOP(design, TopPoint{Mach, initial, exit}, friction);
            title = figure_title(Nozzle::TOP, "optimum") + ": exit Mach number " + format_fixed(Mach, 3) +
                    ", wall angles " + format_fixed(initial, 2) + "° and " + format_fixed(exit, 2) + "°";
        }
    }
    if (!ev.drawable()) throw CalculationError("the optimum's contour cannot be drawn: " + ev.failure);
    draw_evaluation(ax, ev, plot_options_from_store(store));
    ax->set_title(title);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "vantorel-optimize";
    OptimizeOptions options;
    try {
        options = parse_optimize_arguments(std::vector<std::string>(argv + 1, argv + argc));
        std::vector<NamedPath> inputs, outputs;
        if (options.project) inputs.push_back({"--project", *options.project});
        if (options.record) outputs.push_back({"--record", *options.record});
        if (options.writes_figures())
            for (const char* name : {kContourFigure, kHistoryFigure})
                outputs.push_back({"--figures", *options.figures_dir / name});
        if (const auto clash = clashing_paths(inputs, outputs)) throw UsageError(*clash);
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n" << optimize_usage(program);
        return 2;
    }
    if (options.help) {
        std::cout << optimize_usage(program);
        return 0;
    }
    if (options.threads) set_optimization_threads(*options.threads);

    std::unique_ptr<ProgressLine> progress;
    long long expected = 0, progress_calls = 0;
    try {
        if (options.project) apply_parameters(load_project_file(*options.project), parameters());
        for (const auto& [key, value] : options.sets) set_by_hand(parameters(), key, value);
        // Started by itself, the search defaults to the TIC family.
        if (parameters().equals("optimize_TIC", 0) && parameters().equals("optimize_TOP", 0))
            parameters().set("optimize_TIC", 1);
        // Known before the search, so a long search does not end in a refusal.
        if (options.writes_figures()) check_figure_folder(*options.figures_dir);

        validate_search_inputs();
        const Provenance provenance = provenance_of(parameters());  // the search's input, as it starts
        expected = expected_designs(parameters());
        if (options.progress.value_or(isatty(STDERR_FILENO) == 1))
            progress = std::make_unique<ProgressLine>("search", isatty(STDERR_FILENO) == 1);
        ProgressCallback callback;
        // The search calls twice per design (designs skipped by a break never call, so the
        // count may end below the expected one); it is never asked to stop.
        if (progress)
            callback = [&] {
                progress->update(++progress_calls / 2, expected);
                return true;
            };

        std::unique_ptr<SearchFigures> figures;
        if (options.writes_figures()) figures = std::make_unique<SearchFigures>();
        const std::optional<Record> result =
            main_opt(figures ? figures->contour_ax : nullptr, figures ? figures->history_ax : nullptr, callback);
        std::fflush(stdout);
        if (progress) progress->finish(progress_calls / 2, expected);
        if (!result) throw std::runtime_error("the search returned no record");
        validate_search_result(*result);

        // Everything is made in memory before the first file is written.
        std::vector<std::pair<fs::path, std::string>> files;
        if (options.record) files.emplace_back(*options.record, record_to_json(*result, provenance));
        if (figures) {
            draw_optimum(figures->contour_ax, *result);
            std::vector<FigureImages> images =
                render_figures({figures->contour.snapshot(), figures->history.snapshot()}, false, program);
            files.emplace_back(*options.figures_dir / kContourFigure, std::move(images.at(0).png));
            files.emplace_back(*options.figures_dir / kHistoryFigure, std::move(images.at(1).png));
            fs::create_directories(*options.figures_dir);
        }
        for (const auto& [path, content] : files) write_file_atomically(path, content);
        if (figures)
            for (const char* name : {kContourFigure, kHistoryFigure})
                std::cerr << "wrote " << (*options.figures_dir / name).string() << "\n";
    } catch (const std::exception& e) {
        std::fflush(stdout);
        if (progress) progress->abandon();
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
