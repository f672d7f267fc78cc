#include <cmath>
#include <numbers>

#include "contours/top.h"
#include "contours/top_flow.h"
#include "core/parameters.h"
#include "moc/kernel.h"

namespace vantorel {

namespace {
using F = functions_MOC_GE_Sauer;

// Lines per characteristic of the initial value line after which a net that has not reached
// the exit is ended.
constexpr int kMaxLinesPerCharacteristic = 200;

// Linear interpolation in x that stays defined when both anchors share their abscissa.
double between(double xa, double va, double x, double xb, double vb)
{
    return xa == xb ? va : F::interpolate(xa, va, x, xb, vb);
}
}  // namespace

GeneralFlowResult run_Gen_Con_flow(Axes* ax, bool no_plot, bool /*no_print*/, std::optional<double> Mach_exit,
                                   std::optional<double> theta_max_deg, std::optional<double> theta_exit_deg)
{
    const Parameters& store = parameters();
    const int n = store.get_int("n_lines");
    const std::size_t t = 2 * static_cast<std::size_t>(n) - 1;
    const double gamma = store.get_real("gamma");

    // 1. The TOP wall, taken as a polyline of straight segments (the throat arc too).
    const double M = Mach_exit ? *Mach_exit : store.get_real("Mach_exit");
    const double theta_exit = theta_exit_deg ? *theta_exit_deg : store.get_real("theta_exit_deg");
    Record top = run_TOP(nullptr, M, theta_max_deg, theta_exit, true);
    GeneralFlowResult g;
    g.wall_x = std::move(top.sequence("contour_x"));
    g.wall_y = std::move(top.sequence("contour_y"));
    const Sequence& wx = g.wall_x;
    const Sequence& wy = g.wall_y;
    const double x_e = wx.back();

    // 2. Sauer line and inner kernel.
    const UnitProcessContext ctx =
        UnitProcessContext::from_store(store.get_real("CC_T"), store.get_real("R_spec"), gamma);
    Net net = inner_kernel_net(ctx, 2 * (t + 1) * (t + 1));

    // 3.-5. Lines after the kernel; each wall point on the segment its characteristic meets.
    std::vector<double> x_save, y_save, Ma_save, theta_save;
    std::size_t b = net.size();
    for (int line = 0; line < kMaxLinesPerCharacteristic * n; ++line) {
        const std::size_t d = b - t;
        const double phi = net.theta[d] + std::asin(1.0 / net.Ma[d]) * 180.0 / std::numbers::pi;
        std::optional<NetPoint> w;
        for (std::size_t p = 0; p + 1 < wx.size() && !w; ++p) {
            if (F::straight_segment_intersection(net.x[d], net.y[d], phi, {wx[p], wy[p]}, {wx[p + 1], wy[p + 1]}))
                w = F::get_fixed_segment_wallpoint(net.known(d), wx[p], wy[p], wx[p + 1], wy[p + 1], ctx);
        }
        if (!w) break;  // the characteristic leaves through no segment: the net ends here
        x_save.push_back(w->x), y_save.push_back(w->y), Ma_save.push_back(w->Ma), theta_save.push_back(w->theta);
        // Stop when the advance over the previous line's wall slot reaches the distance left.
        if (w->x - net.x[b - (t + 1)] >= x_e - w->x) break;
        net.resize(b + t + 1);
        net.set(b, *w);
        continue_line(net, b, n, ctx);
        b += t + 1;
    }

    // 6. Wall values at the polyline points, anchored at the throat and at the exit. A stored
    // exit Mach number of 0 stands for the one derived from the pressures.
    const double M_exit_anchor = M != 0.0 ? M : F::Mach_exit(store.get_real("CC_P"), store.get_real("Env_P"), gamma);
    const double mach_ivl = store.get_real("Mach_IVL");
    g.wall_Mach.assign(wx.size(), 0.0);
    g.wall_theta.assign(wx.size(), 0.0);
    const std::size_t K = x_save.size();
    for (std::size_t i = 1; i < wx.size() && K > 0; ++i) {
        const double xi = wx[i];
        if (xi >= x_save[K - 1]) {
            g.wall_Mach[i] = between(x_save[K - 1], Ma_save[K - 1], xi, x_e, M_exit_anchor);
            g.wall_theta[i] = between(x_save[K - 1], theta_save[K - 1], xi, x_e, theta_exit);
        } else if (xi <= x_save[0]) {
            g.wall_Mach[i] = between(0.0, mach_ivl, xi, x_save[0], Ma_save[0]);
            g.wall_theta[i] = between(0.0, 0.0, xi, x_save[0], theta_save[0]);
        } else {
            for (std::size_t j = 0; j + 1 < K; ++j) {
                if (x_save[j] <= xi && xi <= x_save[j + 1]) {
                    g.wall_Mach[i] = between(x_save[j], Ma_save[j], xi, x_save[j + 1], Ma_save[j + 1]);
                    g.wall_theta[i] = between(x_save[j], theta_save[j], xi, x_save[j + 1], theta_save[j + 1]);
                    break;
                }
            }
        }
    }

    net.resize(b);
    g.x = std::move(net.x);
    g.y = std::move(net.y);
    g.theta = std::move(net.theta);
    g.Ma = std::move(net.Ma);
    g.V = std::move(net.V);

    // 7. Contour figure with every net point.
    if (!no_plot) TOP_functions::plot_Gen_con(ax, g.wall_x, g.wall_y, g.x, g.y);
    return g;
}

}  // namespace vantorel
