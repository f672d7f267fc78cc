/*
 * Runs one calculation per call, draws it into the given axes unless told not to, and hands back
 * its result. The functions ending in _run take the design and plot options as arguments; the
 * wrappers below them read both from the parameter store and forward. Drawing comes before the
 * conversion to a record, because the conversion takes the computed data by move. main_opt stands
 * apart: it validates the store, takes its own copies of the inputs and runs the TIC search, then
 * the TOP search, with figures fed through an observer.
 */
#include "app/entries.h"

#include <string>
#include <utility>

#include "boundary_layer/boundary_layer.h"
#include "contours/tic.h"
#include "contours/top.h"
#include "contours/top_flow.h"
#include "core/console.h"
#include "core/format.h"
#include "figures/nozzle_figures.h"
#include "figures/search_figures.h"
#include "io/design_from_store.h"
#include "io/result_records.h"
#include "io/validation.h"
#include "moc/ideal_contour.h"
#include "performance/cf_main.h"
#include "performance/summary.h"

namespace vantorel {

namespace {

// Reads the store anew on every call, so an edit made between two runs takes effect in the next
// one.
NozzleDesign stored_design() { return design_from_store(parameters()); }
PlotOptions stored_plot_options() { return plot_options_from_store(parameters()); }

}  // namespace

// The test is whether Mach is present, not its value: a given 0.0 would be passed on as it is, and
// only an absent one falls back to the design's exit Mach number. With no_plot set, the mass flow
// lines are left out as well as the drawing.
Record ideal_contour_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, std::optional<double> Mach,
                         bool no_plot)
{
    IdealContour c = compute_ideal_contour(d, Mach ? *Mach : d.exit_Mach());
    if (!no_plot) {
        // A non-zero design mass flow is printed as given; at 0.0 the throat value of the computed
        // contour stands in for it.
        console_print("massflow_IVL", d.massflow != 0.0 ? d.massflow : c.mass.throat);
        console_print("massflow_kernel_vertical", kernel_vertical_mass_flow(c, d.gas));
        console_print("Massflow_Kernel_Sum", c.mass.kernel_sum);
        console_print("Massflow_lc:", c.mass.last_characteristic);
        draw_ideal_contour(ax, c, d.gas, plot);
    }
    return record_of(std::move(c));
}

Record tic_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, std::optional<double> Mach,
               std::optional<double> truncation, bool no_plot)
{
    TicContour c = compute_tic(d, Mach ? *Mach : d.exit_Mach(), truncation);
    if (!no_plot) draw_tic(ax, c, d.gas, plot);
    return record_of(std::move(c));
}

Record top_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, const TopOverrides& given, bool no_plot)
{
    TopContour c = compute_top_contour(d, given);
    if (!no_plot) draw_top_contour(ax, c, plot);
    return record_of(std::move(c));
}

Record top_flow_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, const TopOverrides& given, bool no_plot)
{
    TopFlow f = compute_top_flow(d, given);
    // A failed flow is not drawn, but it still goes into the record, so the caller gets a result
    // either way.
    if (!no_plot && !f.failed()) draw_top_flow(ax, f, d.gas, plot);
    return record_of(std::move(f));
}

GeneralFlowResult general_flow_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, const TopOverrides& given,
                                   bool no_plot)
{
    GeneralFlowResult g = compute_general_flow(d, given);
    if (!no_plot) draw_general_flow(ax, g, plot);
    return g;
}

Record displaced_tic_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool no_plot)
{
    // The wall is computed without truncation at the design's exit Mach number. The reference w
    // below points into this contour, which therefore has to stay alive and unmoved until the
    // drawing is done.
    const TicContour tic = compute_tic(d, d.exit_Mach(), std::nullopt);
    const WallPoints& w = tic.wall;
    DisplacedWall displaced = displace_wall(d, w.x, w.y, w.Ma, w.theta);
    if (!no_plot)
        draw_corrected_wall(ax,
                            {FlowFieldMember::BoundaryLayerTIC, displaced.x, displaced.y, w.x, w.y, tic.net.x,
                             tic.net.y, tic.net.Ma, tic.net.V},
                            d.gas, plot);
    return displaced_tic_record(std::move(displaced));
}

Record displaced_top_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool no_plot)
{
    TopFlow flow = compute_top_flow(d, {});
    // Stays default-constructed when the flow failed: nothing is displaced or drawn, and the
    // record is built from this empty wall together with the failed flow.
    DisplacedWall displaced;
    if (!flow.failed()) {
        displaced = displace_wall(d, flow.wall_x, flow.wall_y, flow.wall_Mach, flow.wall_theta);
        if (!no_plot)
            draw_corrected_wall(ax,
                                {FlowFieldMember::BoundaryLayerTOP, displaced.x, displaced.y, flow.wall_x, flow.wall_y,
                                 flow.net.x, flow.net.y, flow.net.Ma, flow.net.V},
                                d.gas, plot);
    }
    return displaced_top_record(std::move(displaced), std::move(flow));
}

// There is no switch to suppress drawing here. The truncation text goes only to the printed
// summary and has no part in the evaluation.
Record tic_performance_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool friction,
                           std::string_view truncation_text)
{
    PerformanceEvaluation ev = evaluate_TIC(d, std::nullopt, friction);
    print_tic_summary(ev.result, truncation_text);
    draw_evaluation(ax, ev, plot);
    return record_of(std::move(ev));
}

Record top_performance_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool friction)
{
    PerformanceEvaluation ev = evaluate_TOP(d, std::nullopt, friction);
    draw_evaluation(ax, ev, plot);
    return record_of(std::move(ev));
}

Record run_MoC(Axes* ax, std::optional<double> Mach, bool no_plot)
{
    return ideal_contour_run(ax, stored_design(), stored_plot_options(), Mach, no_plot);
}

Record run_TIC(Axes* ax, std::optional<double> opt_Mach, std::optional<double> opt_truncation, bool no_plot)
{
    return tic_run(ax, stored_design(), stored_plot_options(), opt_Mach, opt_truncation, no_plot);
}

Record run_TOP(Axes* ax, const TopOverrides& given, bool no_plot)
{
    return top_run(ax, stored_design(), stored_plot_options(), given, no_plot);
}

// The order of no_plot and the overrides is the reverse of top_flow_run's, so the arguments are
// swapped when forwarded.
Record run_TOP_flow(Axes* ax, bool no_plot, const TopOverrides& given)
{
    return top_flow_run(ax, stored_design(), stored_plot_options(), given, no_plot);
}

GeneralFlowResult run_Gen_Con_flow(Axes* ax, bool no_plot, const TopOverrides& given)
{
    return general_flow_run(ax, stored_design(), stored_plot_options(), given, no_plot);
}

Record run_BL_displace_TIC(Axes* ax, bool no_plot)
{
    return displaced_tic_run(ax, stored_design(), stored_plot_options(), no_plot);
}

Record run_BL_displace_TOP(Axes* ax, bool no_plot)
{
    return displaced_top_run(ax, stored_design(), stored_plot_options(), no_plot);
}

Record Cf::run_Cf_TIC(Axes* ax, bool boundary_layer)
{
    return tic_performance_run(ax, stored_design(), stored_plot_options(), boundary_layer,
                               truncation_text_from_store(parameters()));
}

Record Cf::run_Cf_TOP(Axes* ax, bool boundary_layer)
{
    return top_performance_run(ax, stored_design(), stored_plot_options(), boundary_layer);
}

// Returns the record of the last search that ran. With both switches at 1 and no cancellation that
// is the TOP search's, which replaces the TIC's; if the TIC search is cancelled, its own result is
// returned. With neither switch at 1 the result is empty.
std::optional<Record> main_opt(Axes* ax_geom, Axes* ax_cf, const ProgressCallback& callback)
{
    const Parameters& store = parameters();
    validate_search_inputs();
    // The search's own copy: edits of the store while it runs do not reach it.
    const NozzleDesign design = design_from_store(store);
    const SearchSettings settings = search_settings_from_store(store);
    const PlotOptions plot = plot_options_from_store(store);
    const bool tic = store.equals("optimize_TIC", 1), top = store.equals("optimize_TOP", 1);

    std::optional<SearchResult> result;
    // Each search draws figures of its own: the TOP search's history starts anew after the TIC's.
    const auto run_search = [&](auto run_optimize, const char* start_line) {
        SearchFigures figures(ax_geom, ax_cf, plot, kSearchRedrawInterval);
        SearchObserver observer;
        observer.progress = callback;
        // Without geometry axes no evaluation callback is set, so the figures get no steps, though
        // finish is still called. The callback refers to the local figures, so it must not be
        // called after this search returns.
        if (ax_geom)
            observer.evaluated = [&](PerformanceEvaluation&& ev, std::span<const std::optional<double>> Cf_history) {
                figures.step(std::move(ev), Cf_history);
            };
        console_print(start_line);
        result = run_optimize(design, settings, observer);
        figures.finish();
    };
    if (tic) run_search(run_optimize_TIC, "starting optimization calculation TIC");
    // A cancelled search ends the run: the TOP search does not start after it.
    if (top && !(result && result->cancelled)) run_search(run_optimize_TOP, "starting optimization calculation TOP");
    console_print("end of program");
    // Reached with no result when neither search was switched on; the closing line has been
    // printed by then all the same.
    if (!result) return std::nullopt;
    return record_of(*result);
}

}  // namespace vantorel
