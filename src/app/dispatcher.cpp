#include "app/dispatcher.h"

#include "app/entries.h"
#include "contours/tic.h"
#include "core/console.h"
#include "core/errors.h"
#include "figures/figure.h"
#include "io/design_from_store.h"
#include "io/parameters.h"
#include "io/validation.h"
#include "moc/ideal_contour.h"
#include "performance/cf_main.h"

namespace vantorel::dispatch {

namespace {

// The calculations whose result carries an estimate of its discretisation error.
enum class Estimated { None, Ideal, TIC, TICPerformance };

// Expansion ratio, length and thrust coefficient of a result (the coefficient only for a
// performance record).
struct Measures {
    double expansion_ratio, length;
    std::optional<double> Cf;
};

// A contour's: the exit radius over the throat radius, squared, and the length.
Measures measures_of(const Sequence& wall_x, const Sequence& wall_y, double r_t)
{
    const double y_e = wall_y.back();
    return {(y_e / r_t) * (y_e / r_t), wall_x.back(), std::nullopt};
}

Measures measures_of(const Record& r, Estimated kind, double r_t)
{
    if (kind == Estimated::TICPerformance) return {r.real("ExpansionRatio"), r.real("nozzle_length"), r.real("Cf")};
    return measures_of(r.sequence("contour_x"), r.sequence("contour_y"), r_t);
}

// Repeats the calculation on a net of half the resolution (quietly and without drawing) and
// adds the Richardson estimate of the error of the result's expansion ratio, length and thrust
// coefficient: the net is second order, so the error of the fine value is about
// (f_n - f_m) / ((n/m)^2 - 1). When the coarse net cannot build the design, the estimates are
// null.
void add_error_estimate(Record& r, Estimated kind, const NozzleDesign& design, bool boundary_layer)
{
    const int n = design.grid.n_lines;
    const int m = n / 2;
    const double r_t = design.throat.radius;
    std::optional<Measures> coarse;
    if (m >= 2) {
        NozzleDesign half = design;
        half.grid.n_lines = m;
        ThreadConsoleRedirect quiet([](std::string_view) {});
        try {
            if (kind == Estimated::Ideal) {
                const WallPoints wall = compute_ideal_contour(half, half.exit_Mach()).wall;
                coarse = measures_of(wall.x, wall.y, r_t);
            } else if (kind == Estimated::TIC) {
                const WallPoints wall = compute_tic(half, half.exit_Mach(), std::nullopt).wall;
                coarse = measures_of(wall.x, wall.y, r_t);
            } else {
                const Performance p = evaluate_TIC(half, std::nullopt, boundary_layer).result;
                coarse = Measures{p.ExpansionRatio, p.nozzle_length, p.Cf};
            }
        } catch (const CalculationError&) {
            coarse.reset();
        }
    }
    const Measures fine = measures_of(r, kind, r_t);
    const double ratio = static_cast<double>(n) / m;
    auto estimate = [&](double f_fine, double f_coarse) -> RecordValue {
        if (!coarse) return {};
        return (f_fine - f_coarse) / (ratio * ratio - 1.0);
    };
    r.set("error_estimate_n_lines", coarse ? RecordValue(static_cast<double>(m)) : RecordValue{});
    r.set("ExpansionRatio_error", estimate(fine.expansion_ratio, coarse ? coarse->expansion_ratio : 0.0));
    r.set("nozzle_length_error", estimate(fine.length, coarse ? coarse->length : 0.0));
    if (fine.Cf) r.set("Cf_error", estimate(*fine.Cf, coarse ? *coarse->Cf : 0.0));
}

// The stages the switches ask for, in their fixed order.
std::optional<CalculationResult> run_stages(Axes* ax, const StageSwitches& switches)
{
    const Parameters& store = parameters();
    auto is = [&switches](const char* key, double value) { return switches.equals(key, value); };

    // Figures update without blocking in every mode here: there is no interactive switch.
    std::shared_ptr<Figure> own;
    if (!ax && store.equals("optimize_TIC", 0) && store.equals("optimize_TOP", 0)) {
        own = new_figure();
        ax = own->add_axes();
    }
    if (store.get_bool("abort")) return std::nullopt;
    validate_calculation_inputs(switches);
    // The design every stage works on, read once.
    const NozzleDesign d = design_from_store(store);
    const PlotOptions plot = plot_options_from_store(store);

    std::optional<CalculationResult> result;
    Estimated estimated = Estimated::None;  // what the last stage computed, if it has an estimate
    if (is("ideal", 1)) {
        console_print("starting MOC calculation");
        result = ideal_contour_run(ax, d, plot, std::nullopt, false);
        estimated = Estimated::Ideal;
    }
    if (is("TIC", 1) && is("Boundary_Layer_displacement", 0) && is("Get_Cf_TIC", 0)) {
        console_print("starting TIC calculation");
        result = tic_run(ax, d, plot, std::nullopt, std::nullopt, false);
        estimated = Estimated::TIC;
    }
    if (is("TOP", 1) && is("Boundary_Layer_displacement", 0) && is("TOPflow", 0) && is("Get_Cf_TOP", 0)) {
        console_print("starting TOP calculation");
        result = top_run(ax, d, plot, {}, false);
        estimated = Estimated::None;
    }
    if (is("TOPflow", 1)) {
        console_print("starting TOP_flow calculation");
        result = top_flow_run(ax, d, plot, {}, false);
        estimated = Estimated::None;
    }
    if (is("General_flow", 1)) {
        console_print("starting General Contour Flow calculation");
        result = general_flow_run(ax, d, plot, {}, false);
        estimated = Estimated::None;
    }
    const bool boundary_layer = !is("Boundary_Layer_displacement", 0);
    if (is("TIC", 1) && is("Boundary_Layer_displacement", 1) && !is("Get_Cf_TIC", 1)) {
        console_print("starting Boundary Layer calculation TIC");
        result = displaced_tic_run(ax, d, plot, false);
        estimated = Estimated::None;
    }
    if (is("TOP", 1) && is("Boundary_Layer_displacement", 1) && !is("Get_Cf_TOP", 1)) {
        console_print("starting Boundary Layer calculation TOP");
        result = displaced_top_run(ax, d, plot, false);
        estimated = Estimated::None;
    }
    if (is("Get_Cf_TIC", 1)) {
        console_print("starting Cf_TIC calculation");
        result = tic_performance_run(ax, d, plot, boundary_layer, truncation_text_from_store(store));
        estimated = Estimated::TICPerformance;
    }
    if (is("Get_Cf_TOP", 1)) {
        console_print("starting Cf_TOP calculation");
        result = top_performance_run(ax, d, plot, boundary_layer);
        estimated = Estimated::None;
    }
    if (estimated != Estimated::None) add_error_estimate(std::get<Record>(*result), estimated, d, boundary_layer);
    console_print("end of program");
    return result;
}

}  // namespace

std::optional<CalculationResult> main(Axes* ax)  // NOLINT(bugprone-exception-escape)
{
    return run_stages(ax, StageSwitches::from(parameters()));
}

std::optional<CalculationResult> efficiency(Axes* ax)
{
    StageSwitches switches = StageSwitches::from(parameters());
    switches.Get_Cf_TIC = parameters().get_bool("TIC") ? 1 : 0;
    switches.Get_Cf_TOP = parameters().get_bool("TOP") ? 1 : 0;
    return run_stages(ax, switches);
}

}  // namespace vantorel::dispatch
