#include "contours/wall_net.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/format.h"

namespace vantorel {

namespace {

using F = functions_MOC_GE_Sauer;

// A net that has not reached the exit after this many rows per characteristic of the initial
// value line is not converging on the wall.
constexpr int kMaxRowsPerLine = 200;

// A new point below this fraction of its predecessor's height on a row counts as reaching the
// axis (see the rows' loop). Rows that do not cross end on the axis with their point before it
// at about half its predecessor's height or more.
constexpr double kAxisFraction = 0.25;


std::string at(double x, double y) { return "x = " + format_real(x) + " mm, y = " + format_real(y) + " mm"; }

bool defined(const Net& net, std::size_t i)
{
    return std::isfinite(net.x[i]) && std::isfinite(net.y[i]) && std::isfinite(net.Ma[i]) &&
           std::isfinite(net.theta[i]) && std::isfinite(net.V[i]);
}

// The point at x on the straight line between two points (linear in x, second order in a
// smooth field).
NetPoint at_x(const NetPoint& a, const NetPoint& b, double x)
{
    const double f = (x - a.x) / (b.x - a.x);
    auto lerp = [f](double u, double v) { return u + f * (v - u); };
    NetPoint p{x, lerp(a.y, b.y), lerp(a.Ma, b.Ma), lerp(a.theta, b.theta), lerp(a.V, b.V)};
    return p;
}

NetPoint point_of(const Net& net, std::size_t i) { return {net.x[i], net.y[i], net.Ma[i], net.theta[i], net.V[i]}; }

}  // namespace

WallNet march_to_exit_plane(Net net, const WallNetInput& in)
{
    const std::size_t L = 2 * static_cast<std::size_t>(in.n_lines);  // points per row
    const std::size_t t = L - 1;                                     // back to the neighbour
    const double X = in.x_exit;
    const UnitProcessContext& gas = in.gas;
    const std::size_t kernel_end = net.size();

    WallNet out;
    auto fail = [&out](std::string why) {
        out.failure = std::move(why);
        out.net = Net{};
        out.wall.clear();
        out.exit.clear();
        return std::move(out);
    };
    const std::string shock_hint =
        ": the wall turns the flow back so fast that its compression waves form a shock, which the method of "
        "characteristics cannot carry; a wall that turns back less (a smaller theta_max_deg or a larger "
        "theta_exit_deg) or a lower Mach_exit avoids it";

    // Per row: its first position, how many of its points lie inside, and its crossing of
    // the exit plane.
    struct Row {
        std::size_t start, inside;
        std::optional<NetPoint> crossing;
    };
    std::vector<Row> rows;
    std::optional<NetPoint> axis_at_exit;

    std::size_t b = kernel_end;    // slot of the next row's wall point
    std::size_t prev_cut = L + 1;  // first point of the previous row past the exit plane
    std::size_t prev_axis = L;     // the previous row's axis point
    // Axis points so far (the kernel's last one first), for the axis state at the exit plane.
    std::vector<NetPoint> axis{point_of(net, kernel_end - 1)};
    const int max_rows = kMaxRowsPerLine * in.n_lines;
    NetPoint beyond_wall{};
    for (int r = 0;; ++r) {
        if (r > max_rows)
            return fail("The characteristic net did not reach the exit plane after " + std::to_string(max_rows) +
                        " characteristics from the wall: the wall does not guide the flow to its exit");
        const std::size_t d = b - t;  // donor: the previous row's second point
        const NetPoint w = in.wall_point(net.known(d));
        if (r > 0 && net.x[d] >= X) {
            // The donor lies past the exit plane, so its wall point does too (or on no wall at
            // all, where the wall's continuation turns away).
            beyond_wall = w;
            break;
        }
        if (!std::isfinite(w.x) || !std::isfinite(w.Ma))
            return fail("The characteristic from " + at(net.x[d], net.y[d]) +
                        " meets no wall, or the flow there is undefined: the net is too coarse for the wall "
                        "(increase n_lines) or the wall leaves the flow");
        if (w.x >= X) {
            beyond_wall = w;
            break;
        }
        net.resize(b + L);
        net.set(b, w);
        out.wall.push_back(w);

        // Every row is computed to the axis: where the wall's compression waves have run
        // together, a later row can run upstream of an earlier one and need its points past the
        // exit plane. Only the points up to the first one past the plane are kept and checked.
        //
        // Near the axis, converging compression waves make a row reach the axis before it meets
        // the C+ characteristic of its neighbour: the two C- characteristics cross there, where
        // the real flow has a weak shock. The row then ends on the axis where its own C-
        // characteristic reaches it, and the overtaken C+ characteristic ends (the shock takes
        // it up): this row and the ones after it have one point fewer. A point that would lie
        // below a quarter of its predecessor's height counts as reaching the axis; so close to
        // it the interior process, whose source term is v/y, is not to be trusted.
        std::size_t A = prev_axis;  // this row's axis point (from 1)
        std::size_t cut = 0;        // first point (from 1) past the exit plane
        std::optional<NetPoint> crossing;
        for (std::size_t j = 2; j <= A; ++j) {
            const std::size_t i = b + j - 1;
            if (j < A) {
                const KnownPoint p1 = net.known(i - 1), p2 = net.known(i - t);
                const NetPoint q =
                    j + 1 == A ? F::get_new_point_one_after_xAxis(p1, p2, gas) : F::get_new_point(p1, p2, gas);
                const bool reaches_axis =
                    defined(net, i - 1) && defined(net, i - t) &&
                    (!(q.y > kAxisFraction * p1.y) || !std::isfinite(q.x) || !std::isfinite(q.Ma));
                if (!reaches_axis) {
                    net.set(i, q);
                } else {
                    if (j < 4)
                        return fail("So many characteristics run together near " + at(p1.x, p1.y) +
                                    " that the net has no room left between the wall and the axis" + shock_hint);
                    A = j;
                }
            }
            if (j == A) {
                net.set(i, F::get_new_point_xAxis(net.known(i - 1), gas));
                net.y[i] = 0.0;
                net.theta[i] = 0.0;
            }
            if (cut != 0) continue;  // outside the nozzle: neither checked nor kept
            // A point on the C+ characteristic of a point past the exit plane lies past it too.
            const bool from_outside = j < A && j + 1 >= prev_cut;
            if (!defined(net, i)) {
                if (!from_outside || j < 4)
                    return fail("Characteristics of one family cross near " + at(net.x[i - 1], net.y[i - 1]) +
                                ", inside the nozzle, where the flow becomes undefined" + shock_hint);
                // Its neighbour past the plane broke down; the row reaches the plane a short way
                // on, along its last two points.
                cut = j;
                crossing = at_x(point_of(net, i - 2), point_of(net, i - 1), X);
                continue;
            }
            if (net.x[i] > X) {
                cut = j;
                crossing = at_x(point_of(net, i - 1), point_of(net, i), X);
                continue;
            }
            const double wall = in.wall_radius(net.x[i]);
            const double tol = 1e-6 * std::max(wall, 1.0);  // rounding, relative to the radius
            if (net.y[i] < -tol)
                return fail("Characteristics of one family cross near the axis at " + at(net.x[i], net.y[i]) +
                            ", inside the nozzle" + shock_hint);
            if (net.y[i] > wall + tol)
                return fail("The characteristic net leaves the nozzle at " + at(net.x[i], net.y[i]) + shock_hint);
        }
        for (std::size_t j = A + 1; j <= L; ++j) net.set_undefined(b + j - 1);
        // A crossing that falls outside the nozzle (extrapolated beyond the axis, or from a point
        // past the plane that is no flow any more) is left out; the axis state covers the rest.
        if (crossing && !(crossing->y >= 0.0 && crossing->y <= in.wall_radius(X))) crossing.reset();
        rows.push_back({b, cut != 0 ? cut - 1 : A, crossing});
        prev_cut = cut != 0 ? cut : L + 1;
        prev_axis = A;

        // The first row to pass the plane on the axis: the axis state there lies between its
        // axis point and the previous row's (or, where the flow past the plane broke down, on
        // the line through the last two axis points inside).
        const NetPoint a = point_of(net, b + A - 1);
        if (!axis_at_exit && axis.back().x <= X && !(a.x <= X)) {
            if (defined(net, b + A - 1))
                axis_at_exit = at_x(axis.back(), a, X);
            else if (axis.size() >= 2)
                axis_at_exit = at_x(axis[axis.size() - 2], axis.back(), X);
            else
                return fail("The flow on the axis became undefined just past the exit plane" + shock_hint);
        }
        axis.push_back(a);
        b += L;
    }

    if (out.wall.empty())
        return fail(
            "The first characteristic from the throat arc already meets the wall past its exit: the "
            "nozzle is too short for the net; increase n_lines");
    if (!axis_at_exit)
        return fail(
            "No characteristic crosses the exit plane: the net is too coarse for this nozzle; increase n_lines");

    // The lip: the wall state at the exit plane, between the last wall point inside and the
    // next one, on the wall's continuation.
    const bool beyond_defined = std::isfinite(beyond_wall.x) && std::isfinite(beyond_wall.Ma) && beyond_wall.x > X;
    if (!beyond_defined && out.wall.size() < 2)
        return fail("The net reaches the exit of the wall with a single wall point: increase n_lines");
    const NetPoint lip = beyond_defined ? at_x(out.wall.back(), beyond_wall, X)
                                        : at_x(out.wall[out.wall.size() - 2], out.wall.back(), X);
    // The flow at the lip follows the wall. (Past the exit the wall's continuation may turn
    // toward the axis, and a unit process keeps only the size of a flow angle.)
    NetPoint lip_on_wall = lip;
    lip_on_wall.y = in.wall_radius(X);
    lip_on_wall.theta = in.exit_wall_angle;
    out.wall.push_back(lip_on_wall);

    // Exit plane from the axis to the lip, sorted by radius: where the wall's compression
    // waves have run together, a later row can cross the plane below an earlier one.
    out.exit.push_back({0.0, axis_at_exit->Ma, 0.0});
    for (const Row& row : rows)
        if (row.crossing) out.exit.push_back({row.crossing->y, row.crossing->Ma, row.crossing->theta});
    std::sort(out.exit.begin() + 1, out.exit.end(), [](const ExitSample& a, const ExitSample& b) { return a.y < b.y; });
    out.exit.push_back({lip_on_wall.y, lip.Ma, in.exit_wall_angle});

    // The net returned: the kernel, each row up to the exit plane with its crossing, and the
    // axis point at the exit plane.
    //
    // The inner region carries the initial value line's uniform state. Where that line curves
    // strongly (a tight throat arc) the C- characteristics of its points cross before they reach
    // the axis, and a few of the region's points fall below it (measured: 1.1 mm for an arc of
    // the throat radius, 15 mm for half of it). Their state is the uniform one wherever they
    // lie; the net returned puts them on the axis.
    Net kept;
    kept.reserve(net.size(), 0);
    kept.resize_without_state(kernel_end);
    for (std::size_t i = 0; i < kernel_end; ++i) {
        kept.x[i] = net.x[i], kept.y[i] = std::max(net.y[i], 0.0), kept.Ma[i] = net.Ma[i], kept.theta[i] = net.theta[i];
        kept.V[i] = net.V[i];
    }
    auto keep = [&kept](const NetPoint& p) {
        kept.x.push_back(p.x), kept.y.push_back(p.y), kept.Ma.push_back(p.Ma), kept.theta.push_back(p.theta);
        kept.V.push_back(p.V);
    };
    for (const Row& row : rows) {
        for (std::size_t j = 0; j < row.inside; ++j) keep(point_of(net, row.start + j));
        if (row.crossing) keep(*row.crossing);
    }
    keep(*axis_at_exit);
    out.net = std::move(kept);
    return out;
}

}  // namespace vantorel

namespace vantorel {

WallValues wall_values_at(const std::vector<NetPoint>& wall, const std::vector<double>& polyline_x, double mach_ivl)
{
    WallValues v;
    v.Mach.assign(polyline_x.size(), 0.0);
    v.theta.assign(polyline_x.size(), 0.0);
    std::vector<NetPoint> anchors{NetPoint{0.0, 0.0, mach_ivl, 0.0, 0.0}};
    anchors.insert(anchors.end(), wall.begin(), wall.end());
    std::size_t j = 1;
    for (std::size_t i = 1; i < polyline_x.size(); ++i) {
        const double x = polyline_x[i];
        while (j + 1 < anchors.size() && anchors[j].x < x) ++j;
        const NetPoint& a = anchors[j - 1];
        const NetPoint& b = anchors[j];
        const double f = b.x == a.x ? 1.0 : std::clamp((x - a.x) / (b.x - a.x), 0.0, 1.0);
        v.Mach[i] = a.Ma + f * (b.Ma - a.Ma);
        v.theta[i] = a.theta + f * (b.theta - a.theta);
    }
    return v;
}

}  // namespace vantorel
