/*
 * Runs the calculations that the parameter store's switches select and returns the outcome of the
 * last one that ran. The switches are tested in a fixed sequence of independent branches, each
 * handing the axes on and overwriting the shared result, so several can run in one call. The abort
 * switch and the input validation come before any of them, and the result stays empty when no
 * switch matches.
 */
#include "core/dispatcher.h"

#include "boundary_layer/boundary_layer.h"
#include "contours/tic.h"
#include "contours/top.h"
#include "contours/top_flow.h"
#include "core/console.h"
#include "core/parameters.h"
#include "core/validation.h"
#include "figures/figure.h"
#include "moc/ideal_contour.h"
#include "performance/cf_main.h"

namespace vantorel::dispatch {

std::optional<CalculationResult> main(Axes* ax)
{
    const Parameters& store = parameters();
    auto is = [&store](const char* key, double value) { return store.equals(key, value); };

    // Figures update without blocking in every mode here: there is no interactive switch.
    std::shared_ptr<Figure> own;
    // A figure is made only when the caller gave no axes and neither optimization is on; otherwise
    // ax goes on as given, possibly null. own holds the figure until main returns.
    if (!ax && is("optimize_TIC", 0) && is("optimize_TOP", 0)) {
        own = new_figure();
        ax = own->add_axes();
    }
    if (store.get_bool("abort")) return std::nullopt;
    validate_calculation_inputs();

    std::optional<CalculationResult> result;
    if (is("ideal", 1)) {
        console_print("starting MOC calculation");
        result = run_MoC(ax, std::nullopt, false);
    }
    // The plain contour runs only when neither displacement nor Cf is asked for; those have their
    // own branches further down.
    if (is("TIC", 1) && is("Boundary_Layer_displacement", 0) && is("Get_Cf_TIC", 0)) {
        console_print("starting TIC calculation");
        result = run_TIC(ax, std::nullopt, std::nullopt, false);
    }
    if (is("TOP", 1) && is("Boundary_Layer_displacement", 0) && is("TOPflow", 0) && is("Get_Cf_TOP", 0)) {
        console_print("starting TOP calculation");
        result = run_TOP(ax, std::nullopt, std::nullopt, std::nullopt, false);
    }
    if (is("TOPflow", 1)) {
        console_print("starting TOP_flow calculation");
        result = run_TOP_flow(ax, false, false, std::nullopt, std::nullopt, std::nullopt);
    }
    if (is("General_flow", 1)) {
        console_print("starting General Contour Flow calculation");
        result = run_Gen_Con_flow(ax, false, false, std::nullopt, std::nullopt, std::nullopt);
    }
    // With Get_Cf_TIC and displacement both 1, the displacement branch is skipped and this flag
    // carries the request into the Cf run instead.
    const bool boundary_layer = !is("Boundary_Layer_displacement", 0);
    if (is("TIC", 1) && is("Boundary_Layer_displacement", 1) && !is("Get_Cf_TIC", 1)) {
        console_print("starting Boundary Layer calculation TIC");
        result = run_BL_displace_TIC(ax, std::nullopt, false, false);
    }
    if (is("TOP", 1) && is("Boundary_Layer_displacement", 1) && !is("Get_Cf_TOP", 1)) {
        console_print("starting Boundary Layer calculation TOP");
        result = run_BL_displace_TOP(ax, std::nullopt, false, false);
    }
    if (is("Get_Cf_TIC", 1)) {
        console_print("starting Cf_TIC calculation");
        result = Cf::run_Cf_TIC(ax, nullptr, {}, {}, std::nullopt, std::nullopt, false, true, boundary_layer, false);
    }
    if (is("Get_Cf_TOP", 1)) {
        console_print("starting Cf_TOP calculation");
        // The design values are handed over as the store holds them; the evaluation reads the
        // store itself outside a search.
        auto stored = [&store](const char* key) -> std::optional<double> {
            // A null entry becomes an empty optional, so number() is asked only of entries that
            // hold something.
            const Value v = store.get(key);
            return v.is_null() ? std::nullopt : v.number();
        };
        result = Cf::run_Cf_TOP(ax, nullptr, {}, {}, false, true, stored("Mach_exit"), stored("theta_max_deg"),
                                stored("theta_exit_deg"), boundary_layer, false);
    }
    console_print("end of program");
    return result;
}

}  // namespace vantorel::dispatch
