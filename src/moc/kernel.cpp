#include "moc/kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/format.h"

namespace vantorel {

namespace {
using F = functions_MOC_GE_Sauer;

// The kernel's axis Mach number rises with every middle row while the throat arc turns the
// wall outward; a design that needs more rows than this has left any sensible range (the
// arc turns the wall by at most 90 degrees long before).
constexpr int kMaxMiddleRowsPerLine = 200;
}  // namespace

InitialValueLine make_initial_value_line(const NozzleDesign& d)
{
    const int n = d.grid.n_lines;
    const double rad_throat = d.throat.radius;
    const double rad_arc = d.throat.arc_radius;
    const double gamma = d.gas.gamma;
    const double delta = d.grid.delta;
    const double mach_ivl = d.grid.Mach_IVL;

    InitialValueLine ivl;
    ivl.y = F::distribute_y_on_IVL(n, rad_throat);
    ivl.x.reserve(ivl.y.size());
    for (double y : ivl.y) ivl.x.push_back(F::get_IVL(gamma, rad_arc, rad_throat, delta, y));
    ivl.theta.assign(ivl.y.size(), 0.0);
    ivl.Ma.assign(ivl.y.size(), mach_ivl);
    return ivl;
}

void build_inner_region(const InitialValueLine& ivl, const KernelInput& in, Net& net)
{
    const int n = in.n_lines;
    const auto N = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    if (net.size() < N + 1) net.resize(N + 1);
    const auto axis = F::mark_as_xAxis_point_inner(static_cast<std::int64_t>(N));
    auto ivl_point = [&](int k) { return KnownPoint{ivl.x[k], ivl.y[k], ivl.Ma[k], ivl.theta[k]}; };

    int k = n - 1;      // index on the initial value line
    std::size_t s = 0;  // back stride to the same place in the previous row
    for (std::size_t i = 1; i <= N; ++i) {
        if (i == 1) {
            net.set(i, F::get_new_point_xAxis(ivl_point(k), in.gas));
            --k;
        } else if (axis[i]) {
            net.set(i, F::get_new_point_xAxis(net.known(i - 1), in.gas));
        } else if (axis[i - 1]) {
            // First point of a row: from the next pair of the initial value line.
            net.set(i, F::get_new_point(ivl_point(k), ivl_point(k + 1), in.gas));
            --k;
        } else if (axis[i + 1]) {
            net.set(i, F::get_new_point_one_after_xAxis(net.known(i - 1), net.known(i - s), in.gas));
        } else {
            net.set(i, F::get_new_point(net.known(i - 1), net.known(i - s), in.gas));
        }
        if (axis[i]) {
            net.y[i] = 0.0;
            net.theta[i] = 0.0;
            s += 2;
        }
    }
}

void continue_line(Net& net, std::size_t b, int n_lines, const UnitProcessContext& gas)
{
    const std::size_t t = 2 * static_cast<std::size_t>(n_lines) - 1;  // back to the neighbour
    for (std::size_t i = b + 1; i < b + t; ++i) {
        const KnownPoint p1 = net.known(i - 1), p2 = net.known(i - t);
        // The neighbour of the point next to the axis is the previous line's axis point.
        net.set(i, i + 1 == b + t ? F::get_new_point_one_after_xAxis(p1, p2, gas) : F::get_new_point(p1, p2, gas));
    }
    const std::size_t a = b + t;
    net.set(a, F::get_new_point_xAxis(net.known(a - 1), gas));
    net.y[a] = 0.0;
    net.theta[a] = 0.0;
}

Net inner_kernel_net(const NozzleDesign& d, std::size_t extra_points)
{
    const int n = d.grid.n_lines;
    const KernelInput in{n, d.throat.radius, d.throat.arc_radius, 0.0, UnitProcessContext::of(d)};
    Net net;
    net.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) + 1 + extra_points);
    build_inner_region(make_initial_value_line(d), in, net);
    return net;
}

namespace {

// The state at fraction t between two known points (position, Mach number, flow angle).
KnownPoint partner_between(const KnownPoint& first, const KnownPoint& second, double t)
{
    auto lerp = [t](double a, double b) { return a + t * (b - a); };
    return {lerp(first.x, second.x), lerp(first.y, second.y), lerp(first.Ma, second.Ma),
            lerp(first.theta, second.theta)};
}

std::string design_hint(const KernelInput& in)
{
    return " (Mach_exit = " + format_real(in.Mach_exit) + ", rad_arc = " + format_real(in.rad_arc) +
           " mm, n_lines = " + std::to_string(in.n_lines) + ")";
}

}  // namespace

Kernel build_kernel(const InitialValueLine& ivl, const KernelInput& in)
{
    if (!std::isfinite(in.Mach_exit))
        throw CalculationError("The design exit Mach number is undefined (" + format_real(in.Mach_exit) +
                               "): give Mach_exit a finite value above 1");

    Kernel k;
    k.n_lines = in.n_lines;
    const int n = in.n_lines;
    const std::size_t row = 2 * static_cast<std::size_t>(n);
    const std::size_t N = k.inner_points();
    // Room for the middle rows of a typical design and for the turning region that the ideal
    // contour appends; more rows grow the sequences geometrically.
    // The turning region keeps no velocity state in the net.
    const std::size_t kernel_points = N + 1 + row * std::max<std::size_t>(32, static_cast<std::size_t>(n));
    k.net.reserve(kernel_points + row * (row - 1), kernel_points);
    k.net.resize(N + 1);
    build_inner_region(ivl, in, k.net);

    Net& net = k.net;
    if (!(net.Ma[N] < in.Mach_exit))
        throw CalculationError(
            "The design exit Mach number is already reached on the axis before the first "
            "characteristic from the throat arc (axis Mach number " +
            format_real(net.Ma[N]) + ")" + design_hint(in) + ": raise Mach_exit above that value");
    const int max_rows = kMaxMiddleRowsPerLine * n;
    int undefined_axis_rows = 0;
    for (int p = 1;; ++p) {
        if (p > max_rows)
            throw CalculationError("The kernel did not reach the exit Mach number within " + std::to_string(max_rows) +
                                   " characteristics from the throat arc" + design_hint(in) +
                                   ": lower Mach_exit or increase rad_arc");
        const std::size_t base = N + row * static_cast<std::size_t>(p - 1);
        net.resize(base + row + 1);

        // (p, 1) on the throat arc; its partner is always 2n - 1 positions back.
        const ArcWallPoint w =
            F::get_fixed_circ_arc_wallpoint(net.known(base + 1 - (row - 1)), in.rad_throat, in.rad_arc, in.gas);
        if (w.resolution_flag) throw CalculationError("Please increase resolution (n_lines) in parameters");
        net.set(base + 1, w.point);

        continue_line(net, base + 1, n, in.gas);
        const std::size_t a = base + row;

        const double axis_mach = net.Ma[a];
        // An undefined axis point usually makes the next row's arc point lose its partner,
        // which reports the resolution error; a second undefined axis point cannot recover.
        if (std::isnan(axis_mach) && ++undefined_axis_rows == 2)
            throw CalculationError("The Mach number on the axis became undefined in characteristic " +
                                   std::to_string(p) + " from the throat arc before it reached the exit Mach number" +
                                   design_hint(in) + ": increase n_lines or rad_arc, or lower Mach_exit");
        if (axis_mach >= in.Mach_exit) {
            end_at_exit_mach(k, ivl, in, p);
            k.middle_rows = p;
            k.theta_max = net.theta[base + 1];
            return k;
        }
    }
}

void end_at_exit_mach(Kernel& k, const InitialValueLine& ivl, const KernelInput& in, int p)
{
    // Row p passes the design Mach number on the axis and row p - 1 does not. The row that
    // reaches it exactly starts on the arc between the two rows' arc points; it is one of a
    // family of rows q(t), t in (0, 1], with q(1) = row p, whose axis Mach number rises with
    // t. A bracketed secant (Illinois) finds the t that gives the design Mach number.
    //
    // The first family moves only the arc point's C+ partner, from the previous row's arc
    // point toward row p's partner; the other points keep row p's partners, real net points.
    // As t -> 0 it tends to the previous row extended by one point, whose axis Mach number
    // lies a little (the net's discretisation error) above the previous row's. A design Mach
    // number in that sliver is reached by the second family, which interpolates every
    // partner between those of row p - 1 and of row p and so runs from row p - 1 (t = 0) to
    // row p; its interpolated partners make it slightly less accurate.
    Net& net = k.net;
    const int n = in.n_lines;
    const std::size_t row = 2 * static_cast<std::size_t>(n);
    const std::size_t back = row - 1;  // from a point of a row to its C+ partner
    const std::size_t N = k.inner_points();
    const std::size_t base = N + row * static_cast<std::size_t>(p - 1);
    const std::size_t axis = base + row;
    const double target = in.Mach_exit;

    const double row_p_axis_mach = net.Ma[axis];
    if (row_p_axis_mach == target) return;

    // C+ partners at t = 1 (row p's, index m for point m), taken before row p is overwritten,
    // and at t = 0 for the first family.
    std::vector<KnownPoint> to(row), first_family(row);
    for (std::size_t m = 1; m < row; ++m) first_family[m] = to[m] = net.known(base + m - back);
    first_family[1] = p == 1 ? KnownPoint{ivl.x[0], ivl.y[0], ivl.Ma[0], ivl.theta[0]} : net.known(base + 1 - row);
    // The second family's partners at t = 0: those of row p - 1. Before the first middle row
    // that is the inner region's last row, started from the throat point: its point m - 1
    // takes the previous inner row's point m - 2 (the initial value line's second point for
    // m = 2).
    std::vector<KnownPoint> second_family(row);
    if (p >= 2) {
        for (std::size_t m = 1; m < row; ++m) second_family[m] = net.known(base + m - back - row);
    } else {
        second_family[1] = first_family[1];
        second_family[2] = KnownPoint{ivl.x[1], ivl.y[1], ivl.Ma[1], ivl.theta[1]};
        const std::size_t before_last_inner_row = static_cast<std::size_t>(n - 2) * static_cast<std::size_t>(n - 2);
        for (std::size_t m = 3; m < row; ++m) second_family[m] = net.known(before_last_inner_row + m - 2);
    }

    const std::vector<KnownPoint>* from = &first_family;
    const UnitProcessContext* gas = &in.gas;
    auto axis_mach_at = [&](double t) {
        const ArcWallPoint w =
            F::get_fixed_circ_arc_wallpoint(partner_between((*from)[1], to[1], t), in.rad_throat, in.rad_arc, *gas);
        net.set(base + 1, w.point);
        for (std::size_t m = 2; m < row; ++m) {
            const KnownPoint partner = partner_between((*from)[m], to[m], t);
            const KnownPoint previous = net.known(base + m - 1);
            net.set(base + m, m + 1 == row ? F::get_new_point_one_after_xAxis(previous, partner, *gas)
                                           : F::get_new_point(previous, partner, *gas));
        }
        net.set(axis, F::get_new_point_xAxis(net.known(axis - 1), *gas));
        net.y[axis] = 0.0;
        net.theta[axis] = 0.0;
        return net.Ma[axis] - target;
    };

    // The corrector passes of a unit process end on a test of their change, so the number
    // of passes, and with it the result, can jump where the test flips; the axis Mach number
    // of a family would then jump too, on a coarse net by more than the tolerance. With every
    // pass run, the family changes continuously with t. Where that moves an end of the
    // bracket across the design value (its rows differ from the net's by the passes' small
    // change), the net's own stopping test is used instead.
    UnitProcessContext all_passes = in.gas;
    all_passes.tolerance = -std::numeric_limits<double>::infinity();

    constexpr double kSmallestT = 1e-9;
    constexpr double kMachTolerance = 1e-10;
    constexpr int kMaxIterations = 100;
    double f = NAN, t_lo = 0.0, t_hi = 1.0, f_lo = NAN, f_hi = NAN;
    const UnitProcessContext* const contexts[] = {&all_passes, &in.gas};
    for (const UnitProcessContext* context : contexts) {
        gas = context;
        from = &first_family;
        t_hi = 1.0, f_hi = axis_mach_at(1.0);
        if (!(f_hi >= 0.0)) continue;
        t_lo = kSmallestT, f_lo = axis_mach_at(kSmallestT);
        if (!(f_lo < 0.0)) {
            from = &second_family;
            t_lo = 0.0, f_lo = axis_mach_at(0.0);
            if (!(f_lo < 0.0)) continue;
        }
        int side = 0;  // Illinois: halve the weight of an end point that is kept twice
        f = f_hi;
        for (int it = 0; it < kMaxIterations && std::abs(f) > kMachTolerance && t_hi - t_lo > 1e-15; ++it) {
            double t = (t_lo * f_hi - t_hi * f_lo) / (f_hi - f_lo);
            if (!(t > t_lo && t < t_hi)) t = 0.5 * (t_lo + t_hi);
            f = axis_mach_at(t);
            if (std::isnan(f)) break;
            if (f < 0.0) {
                t_lo = t, f_lo = f;
                if (side == -1) f_hi *= 0.5;
                side = -1;
            } else {
                t_hi = t, f_hi = f;
                if (side == 1) f_lo *= 0.5;
                side = 1;
            }
        }
        if (std::abs(f) <= kMachTolerance) return;
        break;
    }
    // No continuous family reaches the design value: the row on the nearer side of the jump
    // is kept when it misses by less than a percent (the net's own error is larger then),
    // and the design is refused otherwise.
    if (std::isfinite(f_lo) && std::isfinite(f_hi) && f_lo < 0.0 && f_hi >= 0.0) {
        const double t_near = std::abs(f_lo) < std::abs(f_hi) ? t_lo : t_hi;
        f = axis_mach_at(t_near);
        if (std::abs(f) <= 1e-2 * target) return;
    }
    if (p == 1)
        throw CalculationError(
            "The first characteristic from the throat arc already takes the axis past the design "
            "exit Mach number, to " +
            format_real(row_p_axis_mach) + ", and the net cannot resolve the one that reaches it" + design_hint(in) +
            ": raise Mach_exit, or use a larger rad_arc or n_lines");
    throw CalculationError(
        "The characteristic that reaches the design exit Mach number on the axis could not be "
        "found between characteristics " +
        std::to_string(p - 1) + " and " + std::to_string(p) + " from the throat arc" + design_hint(in) +
        ": increase n_lines or change Mach_exit");
}

}  // namespace vantorel
