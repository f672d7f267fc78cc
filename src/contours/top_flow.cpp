#include "contours/top_flow.h"

#include <cmath>
#include <numbers>
#include <string>

#include "contours/top.h"
#include "contours/wall_net.h"
#include "core/parameters.h"
#include "figures/figure.h"
#include "moc/kernel.h"
#include "performance/cf_functions.h"

namespace vantorel {

namespace {

using F = functions_MOC_GE_Sauer;
using T = TOP_functions;

// The failure form, with the reason the design has no valid flow field.
Record failure_form(const std::string& reason)
{
    return Record{{"Error_no_exit_point", true},
                  {"Error_too_high_mach", true},
                  {"Error_TOP_main", true},
                  {"failure_reason", reason}};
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
    const double gamma = store.get_real("gamma");

    // The wall: exit Mach number, expansion ratio and wall angles.
    const double M = Mach_exit ? *Mach_exit : store.get_real("Mach_exit");
    const double epsilon = T::get_epsilon(M, gamma);
    const double theta_max = wall_angle(theta_max_deg, "theta_max_deg", epsilon, true);
    const double theta_exit = wall_angle(theta_exit_deg, "theta_exit_deg", epsilon, false);
    const TopWall wall = make_top_wall(M, theta_max, theta_exit);
    Record top = run_TOP(nullptr, M, theta_max, theta_exit, true);

    // The net, from the Sauer line and the inner kernel to the exit plane. Each wall point lies
    // where the donor's C+ characteristic meets the wall: on the throat arc up to its end N,
    const UnitProcessContext ctx = UnitProcessContext::from_store(store.get_real("CC_T"), store.get_real("R_spec"),
                                                                  gamma);
    const std::size_t line = 2 * static_cast<std::size_t>(n);
    WallNetInput in;
    in.n_lines = n;
    in.x_exit = wall.E.x;
    in.gas = ctx;
    // on the parabola after it; past the exit (where only the lip state is needed) on the
    // straight continuation of the wall at the exit angle.
    in.wall_point = [&wall, &ctx](const KnownPoint& donor) {
        const ArcWallPoint arc = F::get_fixed_circ_arc_wallpoint(donor, wall.r_t, wall.R, ctx);
        if (arc.point.x <= wall.N.x) return arc.point;
        const NetPoint on_parabola = F::get_fixed_parabola_wallpoint(donor, wall.N, wall.Q, wall.E, ctx);
        if (on_parabola.x <= wall.E.x) return on_parabola;
        const double k = std::tan(wall.theta_exit * std::numbers::pi / 180.0);
        return F::get_fixed_segment_wallpoint(donor, wall.E.x, wall.E.y, wall.E.x + 1.0, wall.E.y + k, ctx);
    };
    in.wall_radius = [&wall](double x) { return wall.radius_at(x); };
    in.exit_wall_angle = theta_exit;
    WallNet net = march_to_exit_plane(inner_kernel_net(ctx, 2 * line * line), in);
    if (!net.failure.empty()) return failure_form(net.failure);

    const Sequence& wx = top.sequence("contour_x");
    WallValues wall_values = wall_values_at(net.wall, wx, store.get_real("Mach_IVL"));

    if (!no_plot) {
        const NetStateQuantities q = isentropic_net_state(net.net.Ma, store.get_real("CC_T"), store.get_real("CC_P"),
                                                          gamma, store.get_real("R_spec"));
        DrawTarget target(ax, 12.0, 5.0);
        T::plot_TOP_flow(target.ax, wx, top.sequence("contour_y"), net.net.x, net.net.y, net.net.V, q.temperature,
                         q.pressure, q.density);
        target.show();
    }

    Sequence exit_y, exit_Ma, exit_theta;
    for (const ExitSample& e : net.exit) exit_y.push_back(e.y), exit_Ma.push_back(e.Ma), exit_theta.push_back(e.theta);

    Record record;
    record.set("contour_x", top.take("contour_x"));
    record.set("contour_y", top.take("contour_y"));
    record.set("Mach_wall", std::move(wall_values.Mach));
    record.set("theta_wall", std::move(wall_values.theta));
    record.set("x", std::move(net.net.x));
    record.set("y", std::move(net.net.y));
    record.set("theta", std::move(net.net.theta));
    record.set("Ma", std::move(net.net.Ma));
    record.set("V", std::move(net.net.V));
    record.set("theta_max_deg", theta_max);
    record.set("theta_exit_deg", theta_exit);
    record.set("exit_y", std::move(exit_y));
    record.set("exit_Ma", std::move(exit_Ma));
    record.set("exit_theta", std::move(exit_theta));
    record.set("Error_TOP_main", top.integer("Error"));
    record.set("Error_no_exit_point", false);
    record.set("Error_too_high_mach", false);
    return record;
}

}  // namespace vantorel
