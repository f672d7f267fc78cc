#include "contours/top_flow.h"

#include <cmath>
#include <numbers>
#include <string>

#include "contours/top.h"
#include "contours/wall_net.h"
#include "moc/kernel.h"

namespace vantorel {

namespace {

using F = functions_MOC_GE_Sauer;
using T = TOP_functions;

// An angle override, else the design's value, else the angle table at epsilon.
double wall_angle(std::optional<double> override_deg, std::optional<double> design_deg, double epsilon, bool first)
{
    if (override_deg) return *override_deg;
    if (design_deg) return *design_deg;
    const auto [theta_max, theta_exit] = TOP_Data::get_theta_from_graph(TOP_Data::data, epsilon);
    return first ? theta_max : theta_exit;
}

}  // namespace

TopFlow compute_top_flow(const NozzleDesign& d, const TopOverrides& given)
{
    const int n = d.grid.n_lines;

    // The wall: exit Mach number, expansion ratio and wall angles.
    const double M = given.Mach ? *given.Mach : d.Mach_exit;
    const double epsilon = top_expansion_ratio(d, M);
    TopFlow flow;
    flow.theta_max_deg = wall_angle(given.theta_max_deg, d.parabola.theta_max_deg, epsilon, true);
    flow.theta_exit_deg = wall_angle(given.theta_exit_deg, d.parabola.theta_exit_deg, epsilon, false);
    TopContour top = compute_top_contour(d, M, flow.theta_max_deg, flow.theta_exit_deg);
    const TopWall& wall = top.shape;

    // The net, from the Sauer line and the inner kernel to the exit plane. Each wall point lies
    // where the donor's C+ characteristic meets the wall: on the throat arc up to its end N,
    // on the parabola after it; past the exit (where only the lip state is needed) on the
    // straight continuation of the wall at the exit angle.
    const UnitProcessContext ctx = UnitProcessContext::of(d);
    const std::size_t line = 2 * static_cast<std::size_t>(n);
    WallNetInput in;
    in.n_lines = n;
    in.x_exit = wall.E.x;
    in.gas = ctx;
    in.wall_point = [&wall, &ctx](const KnownPoint& donor) {
        const ArcWallPoint arc = F::get_fixed_circ_arc_wallpoint(donor, wall.r_t, wall.R, ctx);
        if (arc.point.x <= wall.N.x) return arc.point;
        const NetPoint on_parabola = F::get_fixed_parabola_wallpoint(donor, wall.N, wall.Q, wall.E, ctx);
        if (on_parabola.x <= wall.E.x) return on_parabola;
        const double k = std::tan(wall.theta_exit * std::numbers::pi / 180.0);
        return F::get_fixed_segment_wallpoint(donor, wall.E.x, wall.E.y, wall.E.x + 1.0, wall.E.y + k, ctx);
    };
    in.wall_radius = [&wall](double x) { return wall.radius_at(x); };
    in.exit_wall_angle = flow.theta_exit_deg;
    WallNet net = march_to_exit_plane(inner_kernel_net(d, 2 * line * line), in);
    if (!net.failure.empty()) {
        flow.failure = std::move(net.failure);
        return flow;
    }

    WallValues wall_values = wall_values_at(net.wall, top.x, d.grid.Mach_IVL);
    flow.wall_x = std::move(top.x);
    flow.wall_y = std::move(top.y);
    flow.wall_Mach = std::move(wall_values.Mach);
    flow.wall_theta = std::move(wall_values.theta);
    flow.net = {std::move(net.net.x), std::move(net.net.y), std::move(net.net.theta), std::move(net.net.Ma),
                std::move(net.net.V)};
    for (const ExitSample& e : net.exit)
        flow.exit_y.push_back(e.y), flow.exit_Ma.push_back(e.Ma), flow.exit_theta.push_back(e.theta);
    flow.error_top_main = top.error;
    return flow;
}

}  // namespace vantorel
