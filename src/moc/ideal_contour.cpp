#include "moc/ideal_contour.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/console.h"
#include "core/errors.h"
#include "core/parameters.h"
#include "figures/figure.h"
#include "moc/functions_moc.h"
#include "moc/kernel.h"
#include "performance/cf_functions.h"

namespace vantorel {

namespace {

using F = functions_MOC_GE_Sauer;
using Cf = Cf_TIC_functions;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// Running-mean mass flow across the segments of a characteristic, each swept about the
// axis into the lateral surface of a conical frustum. The means of density, velocity and
// flow angle are each taken between the point's own value and the previous segment's mean.
struct MassFlowWalk {
    double rho_mean, V_mean, theta_mean;  // kg/m^3, m/s, degrees

    // Mass flow (kg/s) through the segment a -> b; updates the means to those of b.
    // The segment's normal has the direction alpha with sin(alpha) = (xa - xb)/L; alpha lies
    // in the first quadrants when the segment rises (asin) and is mirrored to 180 deg - asin
    // when it falls, so in both cases cos(alpha) = (yb - ya)/L.
    double segment(double xa, double ya, double xb, double yb, double rho_b, double V_b, double theta_b)
    {
        const double area = F::get_Area_trunc_cone(yb, ya, xb, xa);
        const double L = std::sqrt((yb - ya) * (yb - ya) + (xa - xb) * (xa - xb));
        const double sin_alpha = (xa - xb) / L;
        const double cos_alpha = (yb - ya) / L;
        rho_mean = 0.5 * (rho_b + rho_mean);
        V_mean = 0.5 * (V_b + V_mean);
        theta_mean = 0.5 * (theta_b + theta_mean);
        const double th = theta_mean * kDeg;
        const double V_normal = V_mean * std::cos(th) * cos_alpha + V_mean * std::sin(th) * sin_alpha;
        return area * rho_mean * V_normal;
    }
};

struct Gas {
    double gamma, R, T0, p0, rho0;
    double density(double M) const { return F::get_density_isentropic(M, rho0, gamma); }
    double velocity(double M) const { return Cf::get_Velocity_isentropic(gamma, R, T0, std::asin(1.0 / M)); }
};

// Mass flow through the vertical plane at the end of the throat arc, from rings between
// the points where the net crosses that plane. A check printed beside the kernel sum.
double vertical_cut_mass_flow(const Net& net, std::size_t last_middle, double x_w, double y_w, double M_w,
                              double theta_w, const Gas& gas)
{
    struct Cut {
        double y, M, theta;
    };
    std::vector<Cut> cuts;
    for (std::size_t i = 1; i <= last_middle; ++i) {
        const double x0 = net.x[i - 1], x1 = net.x[i], y0 = net.y[i - 1], y1 = net.y[i];
        const bool straddles = (x1 < x_w && x_w < x0 && y0 < y_w) || (x0 < x_w && x_w < x1 && y1 < y_w);
        if (!straddles || y0 == 0.0 || net.theta[i] == 0.0) continue;
        cuts.push_back({F::interpolate(x0, y0, x_w, x1, y1), F::interpolate(x0, net.Ma[i - 1], x_w, x1, net.Ma[i]),
                        F::interpolate(x0, net.theta[i - 1], x_w, x1, net.theta[i])});
    }
    cuts.push_back({y_w, M_w, theta_w});

    double sum = 0.0, y_inner = 0.0;
    for (const Cut& c : cuts) {
        sum += gas.density(c.M) * gas.velocity(c.M) * std::cos(c.theta * kDeg) *
               Cf::get_Area_circ_ring(c.y, y_inner);
        y_inner = c.y;
    }
    return sum;
}

}  // namespace

Record run_MoC(Axes* ax, std::optional<double> Mach, bool no_plot)
{
    const Parameters& store = parameters();
    const int n = store.get_int("n_lines");
    const double rad_throat = store.get_real("rad_throat");
    const double rad_arc = store.get_real("rad_arc");
    Gas gas{store.get_real("gamma"), store.get_real("R_spec"), store.get_real("CC_T"), store.get_real("CC_P"), 0.0};
    gas.rho0 = F::get_density_ideal_gas(gas.p0, gas.R, gas.T0);
    const double mach_ivl = store.get_real("Mach_IVL");

    // 1. Design exit Mach number.
    const double M_e = Mach ? *Mach : F::Mach_exit(gas.p0, store.get_real("Env_P"), gas.gamma);

    // 2.-7. Initial value line and kernel.
    const InitialValueLine ivl = make_initial_value_line();
    const KernelInput kin{n, rad_throat, rad_arc, M_e, UnitProcessContext::from_store(gas.T0, gas.R, gas.gamma)};
    Kernel kernel = build_kernel(ivl, kin);
    Net& net = kernel.net;
    const std::size_t row = 2 * static_cast<std::size_t>(n);
    const int rows = kernel.middle_rows;

    // Kernel boundary characteristic: the last middle row reversed, index 0 on the axis,
    // index 2n - 1 at the end of the throat arc.
    std::vector<double> x_mrc(row), y_mrc(row), Ma_mrc(row), theta_mrc(row), V_mrc(row);
    for (std::size_t j = 0; j < row; ++j) {
        const std::size_t i = kernel.middle(rows, static_cast<int>(row - j));
        x_mrc[j] = net.x[i], y_mrc[j] = net.y[i], Ma_mrc[j] = net.Ma[i];
        theta_mrc[j] = net.theta[i], V_mrc[j] = net.V[i];
    }

    // Uniform axial state on the last characteristic.
    const double M_lc = Ma_mrc[0];
    const double mu_lc = std::asin(1.0 / M_lc) / kDeg;
    const double rho_lc = gas.density(M_lc);
    const double V_lc = Cf::get_Velocity_isentropic(gas.gamma, gas.R, gas.T0, mu_lc * kDeg);
    const double x_lc0 = x_mrc[0];

    // Step 1: kernel mass flow across the boundary characteristic; the running means of
    // velocity and flow angle replace the point values from here on.
    double massflow_kernel = 0.0;
    {
        MassFlowWalk walk{gas.density(Ma_mrc[0]), V_mrc[0], theta_mrc[0]};
        for (std::size_t j = 1; j < row; ++j) {
            massflow_kernel += walk.segment(x_mrc[j - 1], y_mrc[j - 1], x_mrc[j], y_mrc[j], gas.density(Ma_mrc[j]),
                                            V_mrc[j], theta_mrc[j]);
            V_mrc[j] = walk.V_mean;
            theta_mrc[j] = walk.theta_mean;
        }
    }

    // Step 4: exit point and last characteristic, sized by the kernel mass flow.
    const double area_exit = massflow_kernel / (rho_lc * V_lc);
    const Point2 exit = F::get_last_wallpoint(x_lc0, 0.0, mu_lc, area_exit);
    const Polyline lc = F::distribute_points_on_lc({x_lc0, 0.0}, exit, static_cast<int>(row));

    // Step 5: outer (turning) region. Row i (1..2n-1) holds 2n entries: the last-
    // characteristic point i, then points traced back toward the wall along a right-running
    // characteristic; column j lies on the left-running characteristic from x_mrc[j].
    // It is appended to the kernel's sequences, so the record takes the whole net without a copy.
    const std::size_t outer_rows = row - 1;
    const std::size_t outer0 = net.size();
    net.resize(outer0 + outer_rows * row);
    Net& outer = net;
    auto at = [row, outer0](std::size_t i, std::size_t j) { return outer0 + (i - 1) * row + j; };
    for (std::size_t i = 1; i <= outer_rows; ++i) {
        const KnownPoint on_lc{lc.x[i], lc.y[i], M_lc, 0.0};
        outer.set(at(i, 0), {lc.x[i], lc.y[i], M_lc, 0.0, V_lc, F::flow_state(on_lc, kin.gas)});
        for (std::size_t j = 1; j < row; ++j) {
            const KnownPoint p1 = outer.known(at(i, j - 1));
            NetPoint p;
            if (i == 1) {
                const KnownPoint p2{x_mrc[j], y_mrc[j], Ma_mrc[j], theta_mrc[j]};
                p = j == 1 ? F::get_new_point_one_before_lc(p1, p2, kin.gas) : F::get_new_point(p1, p2, kin.gas);
            } else {
                p = F::get_new_point(p1, outer.known(at(i - 1, j)), kin.gas);
            }
            outer.set(at(i, j), p);
        }
    }

    if (!no_plot) {
        const double massflow_throat =
            store.get_real("massflow") != 0.0
                ? store.get_real("massflow")
                : gas.density(mach_ivl) * gas.velocity(mach_ivl) * Cf::get_Area_circle(rad_throat);
        const std::size_t last_middle = kernel.middle(rows, static_cast<int>(row));
        console_print("massflow_IVL", massflow_throat);
        console_print("massflow_kernel_vertical",
                      vertical_cut_mass_flow(net, last_middle, x_mrc[row - 1], y_mrc[row - 1], Ma_mrc[row - 1],
                                             theta_mrc[row - 1], gas));
        console_print("Massflow_Kernel_Sum", massflow_kernel);
        console_print("Massflow_lc:", rho_lc * V_lc * Cf::get_Area_circle(exit.y));
    }

    // Step 6: one wall point per outer row where the mass flow below it equals the mass flow
    // through the last characteristic between its point i and the exit.
    std::vector<double> x_wall(row, 0.0), y_wall(row, 0.0), theta_wall(row, 0.0), Ma_wall(row, 0.0);
    for (std::size_t i = 1; i <= outer_rows; ++i) {
        const double target = rho_lc * V_lc * Cf::get_Area_circ_ring(exit.y, lc.y[i]);
        MassFlowWalk walk{rho_lc, V_lc, 0.0};
        double sum_prev = 0.0;
        for (std::size_t j = 1; j < row; ++j) {
            const std::size_t a = at(i, j - 1), b = at(i, j);
            const double sum = sum_prev + walk.segment(outer.x[a], outer.y[a], outer.x[b], outer.y[b],
                                                       gas.density(outer.Ma[b]), outer.V[b], outer.theta[b]);
            outer.V[b] = walk.V_mean;
            outer.theta[b] = walk.theta_mean;
            if (sum >= target) {
                x_wall[i] = F::interpolate(sum_prev, outer.x[a], target, sum, outer.x[b]);
                y_wall[i] = F::interpolate(sum_prev, outer.y[a], target, sum, outer.y[b]);
                theta_wall[i] = F::interpolate(sum_prev, outer.theta[a], target, sum, outer.theta[b]);
                Ma_wall[i] = F::interpolate(sum_prev, outer.Ma[a], target, sum, outer.Ma[b]);
                if (y_wall[i] <= y_wall[i - 1]) y_wall[i] = y_wall[i - 1];  // the wall never narrows
                break;
            }
            sum_prev = sum;
        }
    }

    // Step 7: clean-up. Leading rows without a wall point go, then the first two rows that
    // found one (they lie in the corner at the end of the throat arc).
    std::size_t first = 0;
    while (first < outer_rows && x_wall[first] == 0.0 && y_wall[first] == 0.0) ++first;
    first = std::min(first + 2, row);
    for (std::size_t i = first; i < row; ++i) {
        if (x_wall[i] == 0.0 && y_wall[i] == 0.0)
            throw CalculationError("The turning region has no wall point on its characteristic " + std::to_string(i) +
                                   " of " + std::to_string(outer_rows) +
                                   ": the mass flow below it never reaches the flow through the exit. "
                                   "Increase n_lines or change Mach_exit");
    }

    // Steps 8-9: arc points (throat point, then the arc wall point of every middle row, with
    // the chord angle from the preceding arc point) followed by the wall.
    Record record;
    Sequence cx, cy, ctheta, cMa;
    const std::size_t n_contour = static_cast<std::size_t>(rows) + 1 + (row - first);
    for (auto* s : {&cx, &cy, &ctheta, &cMa}) s->reserve(n_contour);
    cx.push_back(0.0), cy.push_back(rad_throat), cMa.push_back(mach_ivl), ctheta.push_back(0.0);
    for (int p = 1; p <= rows; ++p) {
        const std::size_t i = kernel.middle(p, 1);
        ctheta.push_back(std::atan2(net.y[i] - cy.back(), net.x[i] - cx.back()) / kDeg);
        cx.push_back(net.x[i]), cy.push_back(net.y[i]), cMa.push_back(net.Ma[i]);
    }
    for (std::size_t i = first; i < row; ++i)
        cx.push_back(x_wall[i]), cy.push_back(y_wall[i]), ctheta.push_back(theta_wall[i]), cMa.push_back(Ma_wall[i]);

    // Step 10: the whole net, kernel then turning region, with the replaced angles and velocities.
    Sequence x = std::move(net.x), y = std::move(net.y), theta = std::move(net.theta), Ma = std::move(net.Ma),
             V = std::move(net.V);

    // Step 11: the flow-field figure, into a figure of our own when no axes were given.
    if (!no_plot) {
        DrawTarget target(ax, 12.0, 5.0);
        const NetStateQuantities q = isentropic_net_state(Ma, gas.T0, gas.p0, gas.gamma, gas.R);
        F::plot_MoC_GE_Sauer(target.ax, cx, cy, x, y, ivl.x, ivl.y, lc.x, lc.y, V, q.temperature, q.pressure,
                             q.density);
        target.show();
    }

    record.set("contour_x", std::move(cx));
    record.set("contour_y", std::move(cy));
    record.set("theta_contour", std::move(ctheta));
    record.set("Ma_contour", std::move(cMa));
    record.set("x", std::move(x));
    record.set("y", std::move(y));
    record.set("theta", std::move(theta));
    record.set("Ma", std::move(Ma));
    record.set("x_IVL", ivl.x);
    record.set("y_IVL", ivl.y);
    record.set("theta_IVL", ivl.theta);
    record.set("Mach_IVL", ivl.Ma);
    record.set("theta_max", kernel.theta_max);
    record.set("last_kernel_x", x_lc0);
    record.set("V_sum", std::move(V));
    return record;
}

}  // namespace vantorel
