/*
 * Turns an exit Mach number and two wall angles into a nozzle wall made of a circular arc followed
 * by a quadratic Bezier curve. The expansion ratio comes first, because it fixes the exit radius
 * and length; the arc end, exit point and control point follow from it, and the finished shape is
 * then sampled into a polyline. Angles travel in degrees and become radians only inside
 * trigonometric calls. The shape can also be evaluated directly, by Bezier parameter or by
 * abscissa. A table with fitted curves beyond its ends supplies angles to callers that ask for
 * them; the bare wall demands explicit ones.
 */
#include "contours/top.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.h"
#include "core/format.h"
#include "core/numeric.h"

namespace vantorel {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
using F = functions_MOC_GE_Sauer;

// A wall angle the bare wall cannot do without.
double required_angle(std::optional<double> angle_deg, const char* key)
{
    if (!angle_deg) throw CalculationError("Parameter '" + std::string(key) + "' needs a number, but holds no value");
    return *angle_deg;
}
}  // namespace

double TOP_functions::get_epsilon(double M, double gamma)
{
    // Equals 1 at M = 1 and grows on both sides of it, so a ratio alone does not tell subsonic
    // from supersonic. With gamma = 1.4 and M = 3 it is 2.3333^3 / 3 = 4.235. gamma = 1 would
    // divide by zero in the exponent.
    return 1.0 / M *
           std::pow(2.0 / (gamma + 1.0) * (1.0 + (gamma - 1.0) / 2.0 * M * M), (gamma + 1.0) / (2.0 * (gamma - 1.0)));
}

double top_expansion_ratio(const NozzleDesign& d, double M)
{
    // Zero means "not set". A set ratio wins outright, so M then has no influence on the size of
    // the wall.
    if (d.parabola.epsilon != 0.0) return d.parabola.epsilon;
    return TOP_functions::get_epsilon(M != 0.0 ? M : d.exit_Mach(), d.gas.gamma);
}

double TOP_functions::get_nozzle_length(double epsilon, double rad_throat)
{
    // For epsilon = 25 and a throat radius of 10 this is 0.8 * 4 * 10 / 0.268 = 119.4. A ratio of
    // 1 gives length 0.
    return 0.8 * (std::sqrt(epsilon) - 1.0) * rad_throat / std::tan(15.0 * kDeg);
}

std::pair<double, double> TOP_functions::get_line_from_point_angle(double x, double y, double theta_deg)
{
    const double m = std::tan(theta_deg * kDeg);
    return {m, y - m * x};
}

Point2 TOP_functions::get_straight_intersection(double m1, double b1, double m2, double b2)
{
    const double x = std::abs(b2 - b1) / std::abs(m1 - m2);
    return {x, m1 * x + b1};
}

Point2 TOP_functions::get_line_intersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                            double y4)
{
    // D is zero for parallel lines, and the divisions below then give infinite or undefined
    // coordinates instead of an error. For (0,0)-(2,2) and (0,2)-(2,0), D = -8, c12 = 0 and c34 =
    // -4, which gives (1, 1).
    const double D = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    const double c12 = x1 * y2 - y1 * x2;
    const double c34 = x3 * y4 - y3 * x4;
    return {(c12 * (x3 - x4) - (x1 - x2) * c34) / D, (c12 * (y3 - y4) - (y1 - y2) * c34) / D};
}

double TOP_functions::get_angle_section(double x1, double y1, double x2, double y2)
{
    return std::atan2(y2 - y1, x2 - x1) / kDeg;
}

std::vector<double> TOP_functions::interpolate_to_length(Span data, std::size_t target_length)
{
    if (data.size() == target_length) return {data.begin(), data.end()};
    std::vector<double> out;
    // Empty input stays empty whatever the target length, since there is no value to repeat.
    if (data.empty()) return out;
    // A single value has no interval to interpolate in; the loop below would read data[1].
    if (data.size() == 1) return std::vector<double>(target_length, data[0]);
    const std::vector<double> old_pos = linspace(0.0, 1.0, static_cast<int>(data.size()));
    out.reserve(target_length);
    for (double t : linspace(0.0, 1.0, static_cast<int>(target_length))) {
        // The first old position at or beyond t bounds the interval that holds t.
        std::size_t j = 1;
        while (j + 1 < old_pos.size() && old_pos[j] < t) ++j;
        out.push_back(F::interpolate(old_pos[j - 1], data[j - 1], t, old_pos[j], data[j]));
    }
    return out;
}

// Rows must stay in ascending epsilon: the lookup takes the first and last rows as the table's
// range and brackets between neighbours.
const std::vector<TOP_Data::Row> TOP_Data::data = {
    {3.5, 20.8, 14.9}, {4, 21.6, 14.0}, {5, 23, 12.9},    {6, 23.9, 12}, {7, 24.8, 11.4},
    {8, 25.3, 11.1},   {9, 25.9, 10.8}, {10, 26.3, 10.4}, {20, 28.8, 9}, {30, 30, 8.3},
    {40, 31, 7.9},     {50, 31.7, 7.6}, {100, 33.7, 6.9},
};

std::pair<double, double> TOP_Data::get_theta_from_graph(const std::vector<Row>& table, double epsilon)
{
    // The fits do not meet the end rows exactly (at 3.5 they give about 20.79 and 14.76 against
    // 20.8 and 14.9), so the angles jump slightly there. The table must not be empty.
    if (epsilon < table.front().epsilon || epsilon > table.back().epsilon)
        return {21.67389524 + 2.63136404 * std::log(epsilon) - 14.63386001 / epsilon,
                6.18485006 + 19.98343537 * std::pow(epsilon, -0.675)};
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The exact match is what serves the last row, which has no successor to form an interval
        // with.
        if (table[i].epsilon == epsilon) return {table[i].theta_max, table[i].theta_exit};
        if (i + 1 < table.size() && table[i].epsilon < epsilon && epsilon < table[i + 1].epsilon) {
            const Row& lo = table[i];
            const Row& hi = table[i + 1];
            // For epsilon = 15, between the rows 10 and 20, w = 0.5 and the angles are 27.55 and
            // 9.7 degrees.
            const double w = (epsilon - lo.epsilon) / (hi.epsilon - lo.epsilon);
            return {lo.theta_max + w * (hi.theta_max - lo.theta_max),
                    lo.theta_exit + w * (hi.theta_exit - lo.theta_exit)};
        }
    }
    // Only an undefined epsilon gets here (every comparison with NaN fails).
    return {std::nan(""), std::nan("")};
}

Point2 TopWall::parabola_at(double s) const
{
    // The weights sum to 1; at s = 0.5 they are 0.25, 0.5 and 0.25, so the curve passes through N
    // and E but is only pulled toward Q.
    const double a = (1 - s) * (1 - s), b = 2 * s * (1 - s), c = s * s;
    return {a * N.x + b * Q.x + c * E.x, a * N.y + b * Q.y + c * E.y};
}

double TopWall::radius_at(double x) const
{
    // Lower half of the arc's circle, giving r_t at x = 0. The max keeps rounding near x = R from
    // putting a negative number under the root.
    if (x <= N.x) return r_t + R - std::sqrt(std::max(R * R - x * x, 0.0));
    if (x >= E.x) return E.y;
    // x(s) = N.x + 2 s (Q.x - N.x) + s^2 (N.x - 2 Q.x + E.x), increasing on [0, 1].
    const double a = N.x - 2 * Q.x + E.x, b = 2 * (Q.x - N.x), c = N.x - x;
    // Root of a s^2 + b s + c = 0 in the form that adds b and the square root, so nothing cancels
    // when a is small; b is positive because Q lies downstream of N. With N.x = 0, Q.x = 4, E.x =
    // 10 and x = 4.5: a = 2, b = 8, c = -4.5, hence s = 9 / 18 = 0.5.
    const double s = std::abs(a) < 1e-12 * std::abs(b) ? -c / b : 2 * -c / (b + std::sqrt(b * b - 4 * a * c));
    return parabola_at(s).y;
}

TopWall make_top_wall(const NozzleDesign& d, double M, double theta_max, double theta_exit)
{
    using T = TOP_functions;
    if (theta_max == theta_exit)
        throw CalculationError("The wall angles theta_max_deg and theta_exit_deg are both " + format_real(theta_max) +
                               " degrees: the tangent lines of the parabola are parallel and never cross. "
                               "Choose an exit angle below the initial angle");
    TopWall w;
    w.r_t = d.throat.radius;
    w.R = d.throat.arc_radius;
    w.theta_max = theta_max;
    w.theta_exit = theta_exit;
    w.epsilon = top_expansion_ratio(d, M);
    w.N = {w.R * std::sin(theta_max * kDeg), w.r_t + w.R - w.R * std::cos(theta_max * kDeg)};
    // Area grows with the radius squared, hence the root: epsilon = 25 gives an exit radius of 5
    // r_t.
    w.E = {T::get_nozzle_length(w.epsilon, w.r_t), std::sqrt(w.epsilon) * w.r_t};
    // Only recorded here, not thrown; compute_top_contour passes it on as its error flag.
    w.exit_below_arc = w.E.y <= w.N.y;

    // The tangents at N and E cross at Q. The parabola runs downstream only when Q lies
    // strictly between N and E in x (x'(s) is linear in s, 2 (Q.x - N.x) at N and
    // 2 (E.x - Q.x) at E); otherwise the wall turns back on itself.
    const double m1 = std::tan(theta_max * kDeg), m2 = std::tan(theta_exit * kDeg);
    // Solves N.y + m1 (x - N.x) = E.y + m2 (x - E.x) for x.
    const double qx = (w.E.y - w.N.y + m1 * w.N.x - m2 * w.E.x) / (m1 - m2);
    // Written as a negated test so that an undefined qx is rejected as well.
    if (!(w.N.x < qx && qx < w.E.x))
        throw CalculationError("The TOP wall folds back on itself: with theta_max_deg = " + format_real(theta_max) +
                               ", theta_exit_deg = " + format_real(theta_exit) + " and Mach_exit = " + format_real(M) +
                               " the wall tangents at the end of the throat arc (x = " + format_real(w.N.x) +
                               " mm, y = " + format_real(w.N.y) + " mm) and at the exit (x = " + format_real(w.E.x) +
                               " mm, y = " + format_real(w.E.y) + " mm) cross at x = " + format_real(qx) +
                               " mm, outside the parabola. Choose wall angles further apart or a larger Mach_exit");
    w.Q = {qx, w.N.y + m1 * (qx - w.N.x)};
    return w;
}

TopContour compute_top_contour(const NozzleDesign& d, double M, double theta_max, double theta_exit)
{
    using T = TOP_functions;
    const int n = d.grid.n_lines;
    TopContour top;
    top.shape = make_top_wall(d, M, theta_max, theta_exit);
    const TopWall& wall = top.shape;

    // Throat arc from the throat point to N, where the wall angle reaches theta_max.
    const ArcPoints arc = F::points_on_circle(d.throat, n, -kPi / 2, (theta_max - 90.0) * kDeg, theta_max);
    top.error = wall.exit_below_arc ? 1 : 0;
    // The parabola starts from the last sampled arc point, so the two parts of the polyline share
    // their joint exactly.
    const Point2 N{arc.x.back(), arc.y.back()};
    const Point2 E = wall.E;
    const Point2 Q = wall.Q;

    // Control legs N..Q and Q..E; the lines P_i R_i envelope the parabola, and the midpoints
    // of consecutive crossings lie on it.
    const Polyline P = F::distribute_points_on_lc(N, Q, n);
    const Polyline Rl = F::distribute_points_on_lc(Q, E, n);
    std::vector<Point2> Z;
    // Each pair of neighbouring lines gives one crossing, n - 1 in all, and their midpoints below
    // number n - 2.
    for (int i = 0; i + 1 < n; ++i)
        Z.push_back(T::get_line_intersection(P.x[i], P.y[i], Rl.x[i], Rl.y[i], P.x[i + 1], P.y[i + 1], Rl.x[i + 1],
                                             Rl.y[i + 1]));

    top.x.assign(arc.x.begin(), arc.x.end());
    top.y.assign(arc.y.begin(), arc.y.end());
    // Adding 1 to i, rather than subtracting 1 from the unsigned size, keeps the loop from
    // wrapping when Z is empty. With n = 2 there is one crossing and no midpoint, so the arc joins
    // the exit point directly.
    for (std::size_t i = 0; i + 1 < Z.size(); ++i) {
        top.x.push_back(0.5 * (Z[i].x + Z[i + 1].x));
        top.y.push_back(0.5 * (Z[i].y + Z[i + 1].y));
    }
    top.x.push_back(E.x);
    top.y.push_back(E.y);

    top.legs_x = P.x, top.legs_y = P.y;
    top.legs_x.insert(top.legs_x.end(), Rl.x.begin(), Rl.x.end());
    top.legs_y.insert(top.legs_y.end(), Rl.y.begin(), Rl.y.end());
    return top;
}

TopContour compute_top_contour(const NozzleDesign& d, const TopOverrides& given)
{
    // An override of 0 still counts as given; top_expansion_ratio then falls back to
    // d.exit_Mach(), not to d.Mach_exit.
    const double M = given.Mach ? *given.Mach : d.Mach_exit;
    const double theta_exit =
        required_angle(given.theta_exit_deg ? given.theta_exit_deg : d.parabola.theta_exit_deg, "theta_exit_deg");
    const double theta_max =
        required_angle(given.theta_max_deg ? given.theta_max_deg : d.parabola.theta_max_deg, "theta_max_deg");
    return compute_top_contour(d, M, theta_max, theta_exit);
}

}  // namespace vantorel
