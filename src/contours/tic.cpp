#include "contours/tic.h"

#include <cmath>
#include <functional>
#include <string>

#include "core/console.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/parameters.h"
#include "figures/figure.h"
#include "figures/flow_field.h"
#include "moc/ideal_contour.h"
#include "performance/cf_functions.h"

namespace vantorel {

namespace {

// The criterion a wall point i is tested against, and how errors name it.
struct Criterion {
    std::string description;  // e.g. "max_width = 200.0"
    std::function<bool(std::size_t i)> met;
    bool expansion_ratio = false;
};

std::string described(const char* key, double value) { return std::string(key) + " = " + format_real(value); }

Criterion choose_criterion(std::optional<double> opt_truncation, const Sequence& x, const Sequence& y,
                           const Sequence& theta)
{
    const Parameters& store = parameters();
    const double max_length = store.get_real("max_length");
    const double percent = store.get_real("max_length_percent");
    const double ER = store.get_real("ER");
    const double max_width = store.get_real("max_width");
    const double exit_angle = store.get_real("exit_angle");
    // A criterion is set when it is non-zero (false counts as zero, a negative value as set).
    const bool l = max_length != 0.0, p = percent != 0.0, e = ER != 0.0, w = max_width != 0.0,
               a = exit_angle != 0.0;
    const int count = l + p + e + w + a;

    if (opt_truncation || (count == 1 && p)) {
        const double pct = opt_truncation ? *opt_truncation : percent;
        const double length = x.back() * pct / 100.0;
        return {described("max_length_percent", pct), [&x, length](std::size_t i) { return x[i] >= length; }};
    }
    if (count == 1 && l) return {described("max_length", max_length), [&x, max_length](std::size_t i) { return x[i] >= max_length; }};
    if (count == 1 && e) {
        // Reference radius: the first computed point on the throat arc.
        const double y1 = y.size() > 1 ? y[1] : y[0];
        return {described("ER", ER), [&y, y1, ER](std::size_t i) { return (y[i] / y1) * (y[i] / y1) >= ER; }, true};
    }
    if (count == 1 && w) return {described("max_width", max_width), [&y, max_width](std::size_t i) { return y[i] >= max_width; }};
    if (count == 1 && a) {
        // Points on the throat arc (x < rad_arc) are never tested: their angles rise from 0.
        const double rad_arc = store.get_real("rad_arc");
        return {described("exit_angle", exit_angle), [&x, &theta, rad_arc, exit_angle](std::size_t i) {
                    return x[i] >= rad_arc && theta[i] <= exit_angle;
                }};
    }
    if (count == 2 && l && w)
        return {described("max_length", max_length) + " or " + described("max_width", max_width), [&x, &y, max_length, max_width](std::size_t i) {
                    return y[i] >= max_width || x[i] >= max_length;
                }};
    throw CalculationError("given TIC parameters are not compatible with each other");
}

Sequence head(const Sequence& s, std::size_t n) { return Sequence(s.begin(), s.begin() + static_cast<long>(n)); }
Sequence tail(const Sequence& s, std::size_t n) { return Sequence(s.begin() + static_cast<long>(n), s.end()); }

}  // namespace

Record run_TIC(Axes* ax, std::optional<double> opt_Mach, std::optional<double> opt_truncation, bool no_plot)
{
    console_print("calculating MOC Points...");
    Record ideal = run_MoC(nullptr, opt_Mach, true);

    const Sequence& x = ideal.sequence("contour_x");
    const Sequence& y = ideal.sequence("contour_y");
    const Sequence& theta = ideal.sequence("theta_contour");
    const Sequence& Ma = ideal.sequence("Ma_contour");
    const Criterion criterion = choose_criterion(opt_truncation, x, y, theta);

    // The point that meets the criterion starts the cut-off rest; the last point is never
    // tested, so a criterion met only there keeps the whole wall.
    std::optional<std::size_t> cut;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        if (criterion.met(i)) {
            cut = i;
            break;
        }
    }
    if (!cut && criterion.expansion_ratio)
        throw CalculationError("desired Expansion Ratio can not be achieved with this contour\n"
                               "increase (Mach_exit) in parameters or decrease (ER) in parameters");
    if (cut && *cut == 0)
        throw CalculationError("The truncation criterion " + criterion.description +
                               " is met already at the throat point (x = 0, y = rad_throat), so no wall would "
                               "remain: choose a criterion that cuts further downstream");

    Record record;
    if (cut) {
        record.set("contour_x", head(x, *cut));
        record.set("contour_y", head(y, *cut));
        record.set("theta_contour", head(theta, *cut));
        record.set("Ma_contour", head(Ma, *cut));
        record.set("v_x_wall", tail(x, *cut));
        record.set("v_y_wall", tail(y, *cut));
        record.set("v_theta_wall", tail(theta, *cut));
        record.set("v_Mach_wall", tail(Ma, *cut));
    } else {
        for (const char* name : {"contour_x", "contour_y", "theta_contour", "Ma_contour"})
            record.set(name, ideal.at(name));
        for (const char* name : {"v_x_wall", "v_y_wall", "v_theta_wall", "v_Mach_wall"}) record.set(name, nullptr);
    }
    for (const char* name : {"x", "y", "theta", "Ma", "x_IVL", "y_IVL", "theta_IVL", "Mach_IVL", "theta_max",
                             "last_kernel_x", "V_sum"})
        record.set(name, ideal.take(name));

    if (!no_plot) {
        const Parameters& store = parameters();
        const NetStateQuantities q = isentropic_net_state(record.sequence("Ma"), store.get_real("CC_T"),
                                                          store.get_real("CC_P"), store.get_real("gamma"),
                                                          store.get_real("R_spec"));
        DrawTarget target(ax, 12.0, 5.0);
        plot_TIC::plot_TIC_GE_Sauer(target.ax, record.sequence("contour_x"), record.sequence("contour_y"),
                                    record.sequence("x"), record.sequence("y"), record.sequence("V_sum"),
                                    q.temperature, q.pressure, q.density);
        target.show();
    }
    return record;
}

void plot_TIC::plot_TIC_GE_Sauer(Axes* ax, Span wall_x, Span wall_y, Span x, Span y, Span velocity,
                                 Span temperature, Span pressure, Span density)
{
    FlowFieldData d;
    d.wall_x = wall_x, d.wall_y = wall_y, d.x = x, d.y = y;
    d.velocity = velocity, d.temperature = temperature, d.pressure = pressure, d.density = density;
    plot_flow_field(ax, d, FlowFieldMember::TIC);
}

}  // namespace vantorel
