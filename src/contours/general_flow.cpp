#include <algorithm>
#include <cmath>
#include <numbers>

#include "contours/top.h"
#include "contours/top_flow.h"
#include "contours/wall_net.h"
#include "core/errors.h"
#include "moc/kernel.h"

namespace vantorel {

namespace {
using F = functions_MOC_GE_Sauer;
}  // namespace

GeneralFlowResult compute_general_flow(const NozzleDesign& d, const TopOverrides& given)
{
    const int n = d.grid.n_lines;

    // The TOP wall, taken as a polyline of straight segments (the throat arc too).
    TopContour top = compute_top_contour(d, given);
    GeneralFlowResult g;
    g.wall_x = std::move(top.x);
    g.wall_y = std::move(top.y);
    const Sequence& wx = g.wall_x;
    const Sequence& wy = g.wall_y;

    // The net to the exit plane; each wall point on the segment that the donor's C+
    // characteristic meets, past the exit on the last segment's continuation.
    const UnitProcessContext ctx = UnitProcessContext::of(d);
    WallNetInput in;
    in.n_lines = n;
    in.x_exit = wx.back();
    in.gas = ctx;
    in.wall_point = [&](const KnownPoint& d) {
        const double phi = d.theta + std::asin(1.0 / d.Ma) * 180.0 / std::numbers::pi;
        std::size_t p = wx.size() - 2;
        for (std::size_t k = 0; k + 1 < wx.size(); ++k) {
            // The line is unbounded: only a crossing downstream of the donor is where its C+
            // characteristic meets the wall.
            const auto hit = F::straight_segment_intersection(d.x, d.y, phi, {wx[k], wy[k]}, {wx[k + 1], wy[k + 1]});
            if (hit && hit->x >= d.x) {
                p = k;
                break;
            }
        }
        return F::get_fixed_segment_wallpoint(d, wx[p], wy[p], wx[p + 1], wy[p + 1], ctx);
    };
    in.wall_radius = [&](double x) {
        // The segment that holds x (the first or last one beyond the wall's ends).
        const auto it = std::lower_bound(wx.begin() + 1, wx.end() - 1, x);
        const std::size_t k = static_cast<std::size_t>(it - wx.begin());
        return F::interpolate(wx[k - 1], wy[k - 1], x, wx[k], wy[k]);
    };
    const std::size_t e = wx.size() - 1;
    in.exit_wall_angle = std::atan2(wy[e] - wy[e - 1], wx[e] - wx[e - 1]) * 180.0 / std::numbers::pi;
    const std::size_t line = 2 * static_cast<std::size_t>(n);
    WallNet net = march_to_exit_plane(inner_kernel_net(d, 2 * line * line), in);
    if (!net.failure.empty()) throw CalculationError(net.failure);

    WallValues values = wall_values_at(net.wall, wx, d.grid.Mach_IVL);
    g.wall_Mach = std::move(values.Mach);
    g.wall_theta = std::move(values.theta);
    g.x = std::move(net.net.x);
    g.y = std::move(net.net.y);
    g.theta = std::move(net.net.theta);
    g.Ma = std::move(net.net.Ma);
    g.V = std::move(net.net.V);
    return g;
}

}  // namespace vantorel
