#include "contours/top_flow.h"

#include <cmath>
#include <numbers>
#include <string>

#include "contours/top.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/parameters.h"
#include "figures/figure.h"
#include "moc/kernel.h"
#include "performance/cf_functions.h"

namespace vantorel {

namespace {

using F = functions_MOC_GE_Sauer;
using T = TOP_functions;

// A net that has not reached the exit after this many lines per characteristic of the
// initial value line is not converging on the wall.
constexpr int kMaxLinesPerCharacteristic = 200;

// After this many consecutive undefined points the net has broken down.
constexpr std::size_t kBreakdownPoints = 10000;

Record failure_form()
{
    return Record{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}, {"Error_TOP_main", true}};
}

const char* const kCriticalError =
    "Critical numerical error has occurred. \n"
    "Probable cause: No characteristic lines reflect off initial expansion arc \n"
    "Suggested solutions: \n"
    " 1) Please increase resolution (n_lines) in parameters \n"
    " 2) Please increasse the initial expansion arc radius (rad_arc) in parameters";

// Does the left-running characteristic of net point d (direction theta + mu) meet the wall
// segment from point j to j + 1?
bool meets_segment(const Net& net, std::size_t d, const Sequence& wx, const Sequence& wy, std::size_t j)
{
    const double phi = net.theta[d] + std::asin(1.0 / net.Ma[d]) * 180.0 / std::numbers::pi;
    return F::straight_segment_intersection(net.x[d], net.y[d], phi, {wx[j], wy[j]}, {wx[j + 1], wy[j + 1]})
        .has_value();
}

// An angle override, else the store's value, else the angle table at epsilon.
double wall_angle(std::optional<double> override_deg, const char* key, double epsilon, bool first)
{
    if (override_deg) return *override_deg;
    const Value v = parameters().get(key);
    if (!v.is_null()) return parameters().get_real(key);
    const auto [theta_max, theta_exit] = TOP_Data::get_theta_from_graph(TOP_Data::data, epsilon);
    return first ? theta_max : theta_exit;
}

}  // namespace

Record run_TOP_flow(Axes* ax, bool no_plot, bool /*no_print*/, std::optional<double> Mach_exit,
                    std::optional<double> theta_max_deg, std::optional<double> theta_exit_deg)
{
    const Parameters& store = parameters();
    const int n = store.get_int("n_lines");
    const std::size_t t = 2 * static_cast<std::size_t>(n) - 1;
    const double gamma = store.get_real("gamma");

    // 1.-2. Exit Mach number, expansion ratio, wall angles and the wall.
    const double M = Mach_exit ? *Mach_exit : store.get_real("Mach_exit");
    const double epsilon = T::get_epsilon(M, gamma);
    const double theta_max = wall_angle(theta_max_deg, "theta_max_deg", epsilon, true);
    const double theta_exit = wall_angle(theta_exit_deg, "theta_exit_deg", epsilon, false);
    Record top = run_TOP(nullptr, M, theta_max, theta_exit, true);
    const Sequence& wx = top.sequence("contour_x");
    const Sequence& wy = top.sequence("contour_y");
    const std::int64_t error_top = top.integer("Error");

    // 3. The steepest wall segment ends the throat arc: its start is where the parabola of
    // the wall-point process begins, the point before it bounds the arc phase.
    std::size_t k_star = 0;
    double steepest = 0.0;
    for (std::size_t k = 1; k < wx.size(); ++k) {
        const double s = T::get_angle_section(wx[k - 1], wy[k - 1], wx[k], wy[k]);
        if (s > steepest) steepest = s, k_star = k;
    }
    if (k_star < 2)
        throw CalculationError("The TOP wall has no throat arc ahead of its steepest segment: increase n_lines");
    const std::size_t index_theta_max = k_star - 1;
    const double x_stop = wx[index_theta_max - 1];
    const double x_parabola = wx[index_theta_max], y_parabola = wy[index_theta_max];
    const double x_e = wx.back();

    // 4. Sauer line and inner kernel.
    const UnitProcessContext ctx = UnitProcessContext::from_store(store.get_real("CC_T"), store.get_real("R_spec"),
                                                                  gamma);
    const std::size_t line = 2 * static_cast<std::size_t>(n);
    Net net = inner_kernel_net(ctx, 2 * line * line);
    const double r_t = store.get_real("rad_throat"), R_c = store.get_real("rad_arc");

    Sequence Ma_wall{0.0}, theta_wall{0.0};
    std::size_t b = net.size();  // slot of the next line's wall point
    const int max_lines = kMaxLinesPerCharacteristic * n;
    int lines = 0;

    // 6. Arc phase: wall points on the throat arc until one passes x_stop.
    for (;; ++lines) {
        if (lines > max_lines) return failure_form();
        const std::size_t d = b - t;
        const ArcWallPoint w = F::get_fixed_circ_arc_wallpoint(net.known(d), r_t, R_c, ctx);
        if (w.resolution_flag) throw CalculationError(kCriticalError);
        bool meets = false;
        for (std::size_t j = 0; j + 1 < wx.size() && !meets; ++j) meets = meets_segment(net, d, wx, wy, j);
        // A characteristic that misses the whole wall cannot be reflected: the design has no
        // flow field (this happens when the exit radius lies below the arc top).
        if (!meets) return failure_form();
        Ma_wall.push_back(w.point.Ma);
        theta_wall.push_back(w.point.theta);
        if (w.point.x >= x_stop) break;  // the wall point is dropped; its slot starts the next phase
        net.resize(b + t + 1);
        net.set(b, w.point);
        continue_line(net, b, n, ctx);
        b += t + 1;
    }

    // 7.-8. Parabola phase until a wall point reaches the exit.
    std::size_t undefined_run = 0;  // trailing points without value
    auto count = [&](double x) { undefined_run = std::isnan(x) ? undefined_run + 1 : 0; };
    for (;; ++lines) {
        if (lines > max_lines) return failure_form();
        const NetPoint w = F::get_fixed_parabola_wallpoint(net.known(b - t), theta_max, theta_exit, x_e, x_parabola,
                                                           y_parabola, ctx);
        Ma_wall.push_back(w.Ma);
        theta_wall.push_back(w.theta);
        if (w.x >= x_e) break;
        net.resize(b + t + 1);
        net.set(b, w);
        continue_line(net, b, n, ctx);
        // The breakdown guard looks back over every point of the line, in order.
        for (std::size_t i = b; i <= b + t; ++i) {
            count(net.x[i]);
            if (undefined_run >= kBreakdownPoints) {
                console_print("error_nan");
                return failure_form();
            }
        }
        b += t + 1;
    }
    net.resize(b);

    // 9. Wall values matched to the wall points by position.
    const std::size_t n_wall = wx.size();
    if (Ma_wall.size() > n_wall) Ma_wall.resize(n_wall), theta_wall.resize(n_wall);
    if (Ma_wall.size() < n_wall) {
        Ma_wall = T::interpolate_to_length(Ma_wall, n_wall);
        theta_wall = T::interpolate_to_length(theta_wall, n_wall);
    }

    // 10.-11. Figure.
    if (!no_plot) {
        const NetStateQuantities q =
            isentropic_net_state(net.Ma, store.get_real("CC_T"), store.get_real("CC_P"), gamma, store.get_real("R_spec"));
        DrawTarget target(ax, 12.0, 5.0);
        T::plot_TOP_flow(target.ax, wx, wy, net.x, net.y, net.V, q.temperature, q.pressure, q.density);
        target.show();
    }

    Record record;
    record.set("contour_x", top.take("contour_x"));
    record.set("contour_y", top.take("contour_y"));
    record.set("Mach_wall", std::move(Ma_wall));
    record.set("theta_wall", std::move(theta_wall));
    record.set("x", std::move(net.x));
    record.set("y", std::move(net.y));
    record.set("theta", std::move(net.theta));
    record.set("Ma", std::move(net.Ma));
    record.set("V", std::move(net.V));
    record.set("Error_TOP_main", error_top);
    record.set("Error_no_exit_point", false);
    record.set("Error_too_high_mach", false);
    return record;
}

}  // namespace vantorel
