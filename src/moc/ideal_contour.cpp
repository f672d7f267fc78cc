#include "moc/ideal_contour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "core/console.h"
#include "core/errors.h"
#include "moc/functions_moc.h"
#include "moc/kernel.h"

namespace vantorel {

namespace {

using F = functions_MOC_GE_Sauer;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Mass flow across a line of net points, each segment swept about the axis:
// mdot = integral of 2 pi y rho (u dy - v dx), with u, v the axial and radial velocity. The
// flux density per unit length of a segment, q = 2 pi y rho (u dy - v dx)/ds, is taken
// linear between the segment's end points (the trapezoidal rule), which is second order in
// the point spacing. Positions in mm, so areas carry the factor 1e-6.
struct FluxPoint {
    double x, y;  // mm
    double f, g;  // y rho u and y rho v, mm kg/(m^2 s)
};

struct Segment {
    double qa, qb;  // flux per unit segment parameter at its two ends, kg/s

    Segment(const FluxPoint& a, const FluxPoint& b)
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        constexpr double k = 2.0 * kPi * 1e-6;
        qa = k * (a.f * dy - a.g * dx);
        qb = k * (b.f * dy - b.g * dx);
    }
    double mass_flow() const { return 0.5 * (qa + qb); }

    // The fraction s of the segment over which the flux, rising linearly from qa to qb,
    // carries `part` (0 < part <= mass_flow()): qa s + (qb - qa) s^2 / 2 = part, taken in the
    // form that stays accurate when qb - qa is small.
    double fraction_carrying(double part) const
    {
        const double d = qb - qa;
        const double disc = qa * qa + 2.0 * d * part;
        if (qa <= 0.0 || disc < 0.0) return part / mass_flow();  // not a flux that rises from the start point
        return 2.0 * part / (qa + std::sqrt(disc));
    }
};

struct WallPoint {
    double x, y, theta, Ma;  // mm, mm, degrees, -
};

// The wall points after the arc end. Near the arc end the columns (left-running
// characteristics from the kernel boundary) reach the wall close together and the rows
// (right-running ones from the last characteristic) far apart; further on it is the other
// way round. The wall takes column points first, their spacing growing from the arc's by at
// most a factor 2.5 per point until it reaches the rows' spacing there, and then the row points. The
// two families lie on the same streamline to the net's discretisation error; they are not
// interleaved, since a few hundredths of a millimetre between neighbours a millimetre apart
// would bend the wall back and forth. The lip ends the wall.
std::vector<WallPoint> evenly_graded_wall(const WallPoint& arc_end, const WallPoint& lip, double first_gap,
                                          std::vector<WallPoint> rows, std::vector<WallPoint> columns)
{
    auto inside_and_sorted = [&](std::vector<WallPoint>& v) {
        std::erase_if(v, [&](const WallPoint& w) { return !(w.x > arc_end.x && w.x < lip.x); });
        std::sort(v.begin(), v.end(), [](const WallPoint& a, const WallPoint& b) { return a.x < b.x; });
    };
    inside_and_sorted(rows);
    inside_and_sorted(columns);
    rows.push_back(lip);

    // Spacing of the row points around x.
    auto row_spacing = [&](double x) {
        WallPoint before = arc_end;
        for (const WallPoint& w : rows) {
            if (w.x > x) return std::hypot(w.x - before.x, w.y - before.y);
            before = w;
        }
        return std::hypot(lip.x - before.x, lip.y - before.y);
    };

    std::vector<WallPoint> wall;
    WallPoint at = arc_end;
    double gap = first_gap;
    auto distance = [&at](const WallPoint& w) { return std::hypot(w.x - at.x, w.y - at.y); };
    for (std::size_t k = 0; k < columns.size();) {
        const double reach = std::min(2.5 * gap, row_spacing(at.x));
        std::size_t pick = columns.size();
        for (; k < columns.size() && distance(columns[k]) <= reach; ++k) pick = k;
        if (pick == columns.size() || distance(columns[pick]) < 0.5 * gap) break;
        gap = distance(columns[pick]);
        at = columns[pick];
        wall.push_back(at);
        if (gap >= 0.75 * row_spacing(at.x)) break;  // as coarse as the rows: hand over
    }
    for (const WallPoint& w : rows) {
        if (w.x <= at.x || (distance(w) < 0.5 * gap && w.x < lip.x)) continue;
        gap = distance(w);
        at = w;
        wall.push_back(at);
    }
    // A point just before the lip would leave a tiny last step.
    if (wall.size() >= 3) {
        const WallPoint& before = wall[wall.size() - 2];
        const WallPoint& earlier = wall[wall.size() - 3];
        if (std::hypot(lip.x - before.x, lip.y - before.y) <
            std::hypot(before.x - earlier.x, before.y - earlier.y) / 3.0)
            wall.erase(wall.end() - 2);
    }
    return wall;
}

}  // namespace

double kernel_vertical_mass_flow(const IdealContour& c, const IdealGas& gas)
{
    const NetPoints& net = c.net;
    const std::size_t last_middle = c.last_kernel_point, arc_end = c.arc_end_point;
    const double x_w = net.x[arc_end], y_w = net.y[arc_end], M_w = net.Ma[arc_end], theta_w = net.theta[arc_end];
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
        sum += gas.density(c.M) * gas.velocity(c.M) * std::cos(c.theta * kDeg) * area::ring(c.y, y_inner);
        y_inner = c.y;
    }
    return sum;
}

IdealContour compute_ideal_contour(const NozzleDesign& d, double M_e)
{
    const int n = d.grid.n_lines;
    const double rad_throat = d.throat.radius;
    const double rad_arc = d.throat.arc_radius;
    const IdealGas& gas = d.gas;
    const double mach_ivl = d.grid.Mach_IVL;

    // The initial value line and the kernel.
    InitialValueLine ivl = make_initial_value_line(d);
    const KernelInput kin{n, rad_throat, rad_arc, M_e, UnitProcessContext::of(d)};
    Kernel kernel = build_kernel(ivl, kin);
    Net& net = kernel.net;
    const std::size_t row = 2 * static_cast<std::size_t>(n);
    const int rows = kernel.middle_rows;

    // Kernel boundary characteristic: the last middle row reversed, index 0 on the axis,
    // index 2n - 1 at the end of the throat arc. It reaches the axis at the design Mach number.
    std::vector<std::size_t> mrc(row);
    for (std::size_t j = 0; j < row; ++j) mrc[j] = kernel.middle(rows, static_cast<int>(row - j));

    // Uniform axial state on the last characteristic, at the design exit Mach number.
    const double M_lc = M_e;
    const double mu_lc = std::asin(1.0 / M_lc) / kDeg;
    const double rho_lc = gas.density(M_lc);
    const double V_lc = isentropic::velocity_from_mach_angle(gas.gamma, gas.R, gas.T0, mu_lc * kDeg);
    const double x_lc0 = net.x[mrc[0]];

    // y rho u and y rho v of a point from its velocity state.
    struct Flux {
        double f, g;
    };
    auto flux_of = [&](double y, const FlowState& st) {
        const double y_rho = y * gas.density_from_sound_speed(st.a);
        return Flux{y_rho * st.u, y_rho * st.v};
    };
    // The turning region keeps no velocity state; its fluxes are formed once as its rows are
    // built (the walks below visit most points several times).
    std::vector<Flux> turning_flux;
    std::size_t turning0 = 0;
    auto flux_point = [&](std::size_t i) {
        const Flux fl = i >= turning0 && i - turning0 < turning_flux.size() ? turning_flux[i - turning0]
                                                                            : flux_of(net.y[i], net.state[i]);
        return FluxPoint{net.x[i], net.y[i], fl.f, fl.g};
    };

    // Mass flow through the throat: the initial value line is uniform and axial, so the flow
    // through it is rho V pi r_t^2. The flow is isentropic, so every characteristic carries it.
    const double massflow_ivl = gas.density(mach_ivl) * gas.velocity(mach_ivl) * area::circle(rad_throat);

    // Kernel mass flow across the boundary characteristic (a check of the net).
    double massflow_kernel = 0.0;
    for (std::size_t j = 1; j < row; ++j)
        massflow_kernel += Segment(flux_point(mrc[j - 1]), flux_point(mrc[j])).mass_flow();

    // The exit point and the last characteristic, sized by the throat mass flow.
    const double area_exit = massflow_ivl / (rho_lc * V_lc);
    const Point2 exit = F::get_last_wallpoint(x_lc0, 0.0, mu_lc, area_exit);
    const Polyline lc = F::distribute_points_on_lc({x_lc0, 0.0}, exit, static_cast<int>(row));

    // The outer (turning) region. Row i (1..2n-1) holds 2n entries: the last-
    // characteristic point i, then points traced back toward the wall along a right-running
    // characteristic; column j lies on the left-running characteristic from mrc[j].
    // It is appended to the kernel's sequences, so the record takes the whole net without a copy.
    //
    // Only the flow inside the nozzle is computed: a row goes a few columns past the one
    // where the row before it met the wall (the rows meet it ever earlier toward the lip),
    // and the rest of its entries, outside the wall, are undefined (NaN). The mass balance
    // below needs no more, and about a third of the region lies outside.
    const std::size_t outer_rows = row - 1;
    const std::size_t outer0 = net.size();
    net.resize_without_state(outer0 + outer_rows * row);
    auto at = [row, outer0](std::size_t i, std::size_t j) { return outer0 + (i - 1) * row + j; };
    turning0 = outer0;
    turning_flux.assign(outer_rows * row, Flux{kNaN, kNaN});
    const double defect = massflow_ivl - massflow_kernel;
    constexpr std::size_t kColumnsPastTheWall = 3;
    std::size_t last_column = row - 1;
    // Velocity states of the row being built and of the row before it.
    std::vector<FlowState> state(row), previous_state(row);
    auto known = [&](std::size_t i, std::size_t j, const std::vector<FlowState>& st) {
        const std::size_t k = at(i, j);
        return KnownPoint{net.x[k], net.y[k], net.Ma[k], net.theta[k], true, st[j]};
    };
    for (std::size_t i = 1; i <= outer_rows; ++i) {
        const KnownPoint on_lc{lc.x[i], lc.y[i], M_lc, 0.0};
        state[0] = F::flow_state(on_lc, kin.gas);
        net.set(at(i, 0), {lc.x[i], lc.y[i], M_lc, 0.0, V_lc, state[0]});
        for (std::size_t j = 1; j <= last_column; ++j) {
            const KnownPoint p1 = known(i, j - 1, state);
            NetPoint p;
            if (i == 1) {
                const KnownPoint p2 = net.known(mrc[j]);
                p = j == 1 ? F::get_new_point_one_before_lc(p1, p2, kin.gas) : F::get_new_point(p1, p2, kin.gas);
            } else {
                p = F::get_new_point(p1, known(i - 1, j, previous_state), kin.gas);
            }
            net.set(at(i, j), p);
            state[j] = p.state;
        }
        for (std::size_t j = last_column + 1; j < row; ++j) net.set_undefined(at(i, j));
        for (std::size_t j = 0; j <= last_column; ++j)
            turning_flux[at(i, j) - outer0] = flux_of(net.y[at(i, j)], state[j]);
        std::swap(state, previous_state);

        // The column where this row carries the largest flow the wall may bound it by.
        const double most = rho_lc * V_lc * area::ring(exit.y, lc.y[i]) + std::max(0.0, -defect);
        double carried = 0.0;
        for (std::size_t j = 1; j <= last_column; ++j) {
            carried += Segment(flux_point(at(i, j - 1)), flux_point(at(i, j))).mass_flow();
            if (carried >= most) {
                last_column = std::min(row - 1, j + kColumnsPastTheWall);
                break;
            }
        }
    }

    // Checks of the net's mass balance, for the console.
    const MassFlowChecks mass{massflow_ivl, massflow_kernel, rho_lc * V_lc * area::circle(exit.y)};

    // The wall: the streamline from the arc end to the exit lip. It is found on the
    // characteristics of the turning region by mass balance: on a right-running row from the
    // last-characteristic point i, where the flow between that point and the wall equals the
    // flow through the last characteristic between point i and the lip; on a left-running
    // column from the kernel boundary point j, where it equals the flow through the kernel
    // boundary between point j and the arc end. The rows reach the wall far apart near the
    // arc end and the columns close together, and the other way round near the lip; the
    // wall takes its points from both.
    //
    // The flow through the kernel boundary (the kernel's) and through the last characteristic
    // (the throat's) differ by the discretisation error of the net, a fraction of a percent
    // that vanishes as n^-2. The wall's stream function runs linearly in x from the one to the
    // other, so both families of points lie on one smooth streamline through both ends.
    const double x_arc_end = net.x[mrc[row - 1]];
    auto share_of_defect = [&](double x) { return std::clamp((x - x_arc_end) / (exit.x - x_arc_end), 0.0, 1.0); };

    // The point where the flow carried along a characteristic, from its first point on,
    // reaches `target(x)` (x of the crossing, refined twice: the target barely moves with x).
    auto wall_crossing = [&](auto point_index, std::size_t count, auto target) -> std::optional<WallPoint> {
        auto crossing = [&](double wanted) -> std::optional<WallPoint> {
            double carried = 0.0;
            std::size_t a = point_index(0);
            FluxPoint fa = flux_point(a);
            for (std::size_t k = 1; k < count; ++k) {
                const std::size_t b = point_index(k);
                const FluxPoint fb = flux_point(b);
                const Segment seg(fa, fb);
                if (carried + seg.mass_flow() >= wanted) {
                    const double s = seg.fraction_carrying(std::max(wanted - carried, 0.0));
                    auto along = [s](double va, double vb) { return va + s * (vb - va); };
                    return WallPoint{along(net.x[a], net.x[b]), along(net.y[a], net.y[b]),
                                     along(net.theta[a], net.theta[b]), along(net.Ma[a], net.Ma[b])};
                }
                carried += seg.mass_flow();
                a = b, fa = fb;
            }
            return std::nullopt;
        };
        std::optional<WallPoint> w = crossing(target(x_arc_end));
        for (int refine = 0; refine < 2 && w; ++refine) w = crossing(target(w->x));
        return w;
    };

    std::vector<WallPoint> from_rows, from_columns;
    for (std::size_t i = 1; i <= outer_rows; ++i) {
        const double beyond = rho_lc * V_lc * area::ring(exit.y, lc.y[i]);
        const auto w = wall_crossing([&](std::size_t k) { return at(i, k); }, row,
                                     [&](double x) { return beyond - defect * (1.0 - share_of_defect(x)); });
        if (!w) {
            // Rows next to the axis end in the corner at the arc end before they carry their
            // share; further on, a row without a wall point means the net misses the wall.
            if (from_rows.empty()) continue;
            throw CalculationError("The turning region has no wall point on its characteristic " + std::to_string(i) +
                                   " of " + std::to_string(outer_rows) +
                                   ": the mass flow below it never reaches the flow through the exit. "
                                   "Increase n_lines or change Mach_exit");
        }
        from_rows.push_back(*w);
    }
    {
        std::vector<double> above(row, 0.0);  // kernel-boundary flow between mrc[j] and the arc end
        for (std::size_t j = row - 1; j-- > 0;)
            above[j] = above[j + 1] + Segment(flux_point(mrc[j]), flux_point(mrc[j + 1])).mass_flow();
        for (std::size_t j = row - 2; j >= 1; --j) {
            const auto w = wall_crossing([&](std::size_t k) { return k == 0 ? mrc[j] : at(k, j); }, row,
                                         [&](double x) { return above[j] + defect * share_of_defect(x); });
            if (w) from_columns.push_back(*w);
        }
    }
    const WallPoint arc_end{net.x[mrc[row - 1]], net.y[mrc[row - 1]], net.theta[mrc[row - 1]], net.Ma[mrc[row - 1]]};
    const WallPoint lip{exit.x, exit.y, 0.0, M_lc};

    // The wall points: the throat point, the arc wall point of every middle row (with the chord
    // angle from the preceding arc point), then the wall of the turning region.
    Sequence cx, cy, ctheta, cMa;
    for (auto* s : {&cx, &cy, &ctheta, &cMa}) s->reserve(static_cast<std::size_t>(rows) + 1 + 2 * row);
    cx.push_back(0.0), cy.push_back(rad_throat), cMa.push_back(mach_ivl), ctheta.push_back(0.0);
    // The last middle row starts on the arc wherever the design Mach number is reached, often
    // close behind the row before it; that row's arc point is then left out, so the arc's
    // spacing stays even (the arc is a circle, nothing of its shape is lost).
    auto arc_gap = [&](std::size_t a, std::size_t b) { return std::hypot(net.x[b] - net.x[a], net.y[b] - net.y[a]); };
    const bool skip_before_last =
        rows >= 3 && arc_gap(kernel.middle(rows - 1, 1), kernel.middle(rows, 1)) <
                         0.6 * arc_gap(kernel.middle(rows - 2, 1), kernel.middle(rows - 1, 1));
    for (int p = 1; p <= rows; ++p) {
        if (skip_before_last && p == rows - 1) continue;
        const std::size_t i = kernel.middle(p, 1);
        ctheta.push_back(std::atan2(net.y[i] - cy.back(), net.x[i] - cx.back()) / kDeg);
        cx.push_back(net.x[i]), cy.push_back(net.y[i]), cMa.push_back(net.Ma[i]);
    }
    const std::size_t m = cx.size();
    const double last_arc_gap = std::hypot(cx[m - 1] - cx[m - 2], cy[m - 1] - cy[m - 2]);
    const std::vector<WallPoint> wall = evenly_graded_wall(arc_end, lip, last_arc_gap, from_rows, from_columns);
    for (const WallPoint& w : wall)
        cx.push_back(w.x), cy.push_back(w.y), ctheta.push_back(w.theta), cMa.push_back(w.Ma);

    // What remains needs neither the velocity states nor the fluxes; on a fine net they are
    // a third of the memory.
    std::vector<Flux>().swap(turning_flux);
    std::vector<FlowState>().swap(net.state);

    IdealContour result;
    result.wall = {std::move(cx), std::move(cy), std::move(ctheta), std::move(cMa)};
    result.net = {std::move(net.x), std::move(net.y), std::move(net.theta), std::move(net.Ma), std::move(net.V)};
    result.ivl = std::move(ivl);
    result.theta_max = kernel.theta_max;
    result.last_kernel_x = x_lc0;
    result.mass = mass;
    result.last_kernel_point = kernel.middle(rows, static_cast<int>(row));
    result.arc_end_point = mrc[row - 1];
    return result;
}

}  // namespace vantorel
