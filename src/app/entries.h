#pragma once
// The calculations as the dispatcher, the window, the headless entries and the tests call
// them: each reads nothing but the design (and plot options) it is given, runs the typed
// calculation, draws its figure unless told not to, and returns the result's record.
//
// The forms without a design (run_MoC, run_TIC, ...) are the same with the design, plot
// options and switches read from the parameter store at the call.

#include <optional>

#include "contours/top.h"
#include "core/design.h"
#include "core/record.h"
#include "figures/plot_options.h"
#include "optimization/optimization.h"

namespace vantorel {

class Axes;

// --- with a design

// The ideal contour for `Mach` (else the design's exit Mach number). With `no_plot` false it
// prints the four mass-flow lines and draws the flow-field figure into `ax` (or into a figure
// of its own when `ax` is null).
Record ideal_contour_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, std::optional<double> Mach,
                         bool no_plot);
// The TIC; `truncation` (percent of the ideal length) overrides the design's criteria.
Record tic_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, std::optional<double> Mach,
               std::optional<double> truncation, bool no_plot);
// The TOP wall; absent values from the design (a missing wall angle is an error here).
Record top_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, const TopOverrides& given, bool no_plot);
// The flow field inside the TOP wall (angles from the table when the design has none), or its
// failure form.
Record top_flow_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, const TopOverrides& given, bool no_plot);
GeneralFlowResult general_flow_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, const TopOverrides& given,
                                   bool no_plot);
// The TIC or TOP wall displaced by the boundary layer.
Record displaced_tic_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool no_plot);
Record displaced_top_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool no_plot);
// The performance evaluations, each printing its console lines (the TIC its summary block,
// with `truncation_text` as the relative truncation) and drawing its figure into `ax` when
// given.
Record tic_performance_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool friction,
                           std::string_view truncation_text);
Record top_performance_run(Axes* ax, const NozzleDesign& d, const PlotOptions& plot, bool friction);

// --- the same, reading the store

Record run_MoC(Axes* ax, std::optional<double> Mach, bool no_plot);
Record run_TIC(Axes* ax, std::optional<double> opt_Mach, std::optional<double> opt_truncation, bool no_plot);
Record run_TOP(Axes* ax, const TopOverrides& given, bool no_plot);
Record run_TOP_flow(Axes* ax, bool no_plot, const TopOverrides& given);
GeneralFlowResult run_Gen_Con_flow(Axes* ax, bool no_plot, const TopOverrides& given);
Record run_BL_displace_TIC(Axes* ax, bool no_plot);
Record run_BL_displace_TOP(Axes* ax, bool no_plot);

class Cf {
public:
    // The store's design evaluated, with the friction loss when `boundary_layer` is set; the
    // figure goes into `ax` when given.
    static Record run_Cf_TIC(Axes* ax, bool boundary_layer);
    static Record run_Cf_TOP(Axes* ax, bool boundary_layer);
};

// Runs the TIC search when the store's optimize_TIC is set, then the TOP search when
// optimize_TOP is set, on a copy of the store's design and search settings taken (and
// checked) at the start; returns the record of the last one, or nothing (neither set). A
// cancelled search ends the run and gives its best design so far, marked as cancelled. Each
// evaluated design is drawn into the two axes when given.
std::optional<Record> main_opt(Axes* ax_geom = nullptr, Axes* ax_cf = nullptr, const ProgressCallback& callback = {});

}  // namespace vantorel
