/*
 * Supplies the closed-form gas relations and plane geometry that surround the unit processes; no
 * function here keeps state between calls. For the initial value line, distribute_y_on_IVL gives
 * the radii and get_IVL the axial position at each, and the axis flags then steer the row-by-row
 * build of the inner region. Lengths are in mm but areas in m^2, and angles arrive in degrees
 * except the start and end angles of points_on_circle, which are radians.
 */
#include <cmath>
#include <numbers>

#include "core/errors.h"
#include "core/format.h"
#include "core/numeric.h"
#include "moc/functions_moc.h"

namespace vantorel {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
}  // namespace

double functions_MOC_GE_Sauer::Mach_exit(const IdealGas& gas, double p_ambient)
{
    NozzleDesign expansion;
    expansion.gas = gas;
    expansion.ambient_pressure = p_ambient;
    expansion.Mach_exit = 0.0;  // from the pressures
    return expansion.exit_Mach();
}

// The construction's density relations are the performance relations under their own names.
double functions_MOC_GE_Sauer::get_density_ideal_gas(double p, double R, double T)
{
    return isentropic::ideal_gas_density(p, R, T);
}

double functions_MOC_GE_Sauer::get_density_isentropic(double Ma, double rho0, double gamma)
{
    return isentropic::density(Ma, rho0, gamma);
}

// Radii run from the wall down to one step above the axis: n_lines = 4 and rad_throat = 10 give
// 10, 7.5, 5, 2.5. The axis itself must stay out, because the unit processes divide by y.
std::vector<double> functions_MOC_GE_Sauer::distribute_y_on_IVL(int n_lines, double rad_throat)
{
    std::vector<double> y;
    if (n_lines <= 0) return y;
    y.reserve(static_cast<std::size_t>(n_lines));
    const double dy = rad_throat / n_lines;
    double yi = rad_throat;
    y.push_back(yi);
    for (int i = 1; i < n_lines; ++i) {
        yi -= dy;  // repeated subtraction, as the line has always been built
        y.push_back(yi);
    }
    return y;
}

double functions_MOC_GE_Sauer::get_IVL(double gamma, double rad_arc, double rad_throat, double delta, double y)
{
    // Sauer's transonic solution: the sonic-line parabola x(y) through the throat wall point.
    const double alpha = std::sqrt((1.0 + delta) / ((gamma + 1.0) * rad_arc * rad_throat));
    // This offset makes x = 0 at y = rad_throat; x then grows toward the axis, where it equals
    // -eps.
    const double eps = -(gamma + 1.0) * alpha * rad_throat * rad_throat / (2.0 * (3.0 + delta));
    return -(gamma + 1.0) * alpha * y * y / (2.0 * (3.0 + delta)) - eps;
}

std::int64_t functions_MOC_GE_Sauer::get_n_points_inner(int n_lines)
{
    return static_cast<std::int64_t>(n_lines) * n_lines;
}

std::vector<std::uint8_t> functions_MOC_GE_Sauer::mark_as_xAxis_point_inner(std::int64_t n_points)
{
    // One extra entry for the placeholder at 0 lets net positions index the flags directly.
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(std::max<std::int64_t>(n_points, 0) + 1), 0);
    // Inner row r ends on the axis at r^2, so n_points = 9 flags 1, 4 and 9.
    for (std::int64_t k = 1; k * k <= n_points; ++k) flags[static_cast<std::size_t>(k * k)] = 1;
    return flags;
}

std::vector<std::uint8_t> functions_MOC_GE_Sauer::mark_as_wall_Point_middle(int n_lines)
{
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(2 * n_lines + 1), 0);
    if (flags.size() > 1) flags[1] = 1;
    return flags;
}

std::vector<std::uint8_t> functions_MOC_GE_Sauer::mark_as_xAxis_point_middle(int n_lines)
{
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(2 * n_lines + 1), 0);
    flags.back() = 1;
    return flags;
}

// Linear in in2, and extrapolates when in2 lies outside in1..in3; in1 and in3 must differ.
double functions_MOC_GE_Sauer::interpolate(double in1, double val1, double in2, double in3, double val3)
{
    return val1 + (in2 - in1) / (in3 - in1) * (val3 - val1);
}

std::optional<Point2> functions_MOC_GE_Sauer::straight_segment_intersection(double x0, double y0, double phi_deg,
                                                                            Point2 p1, Point2 p2)
{
    const double dx = std::cos(phi_deg * kDeg);
    const double dy = std::sin(phi_deg * kDeg);
    const double sx = p2.x - p1.x;
    const double sy = p2.y - p1.y;
    const double D = dx * sy - dy * sx;
    if (D == 0.0) return std::nullopt;  // parallel
    // t is the signed distance along the line and may be negative, so a crossing behind (x0, y0)
    // counts too; u is the fraction of the way from p1 to p2.
    const double t = ((p1.x - x0) * sy - (p1.y - y0) * sx) / D;
    const double u = ((p1.x - x0) * dy - (p1.y - y0) * dx) / D;
    // Written as a negation so that a NaN u is rejected as well.
    if (!(u >= 0.0 && u <= 1.0)) return std::nullopt;
    return Point2{x0 + t * dx, y0 + t * dy};
}

Point2 functions_MOC_GE_Sauer::get_last_wallpoint(double x0, double y0, double mu0_deg, double area_exit)
{
    // The radius of a circle of area_exit, from m to mm: 0.01 m^2 gives about 56.4 mm.
    const double y = std::sqrt(area_exit / kPi) * 1000.0;
    const double x = x0 + (y - y0) / std::tan(mu0_deg * kDeg);
    return {x, y};
}

Polyline functions_MOC_GE_Sauer::distribute_points_on_lc(Point2 start, Point2 end, int n)
{
    Polyline out;
    if (n <= 0) return out;
    out.x.reserve(static_cast<std::size_t>(n));
    out.y.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // n = 1 gives the start point alone rather than 0/0.
        const double f = n == 1 ? 0.0 : static_cast<double>(i) / (n - 1);
        out.x.push_back(start.x + f * (end.x - start.x));
        out.y.push_back(start.y + f * (end.y - start.y));
    }
    return out;
}

double functions_MOC_GE_Sauer::get_Area_trunc_cone(double y_high, double y_low, double x_high, double x_low)
{
    // With equal x the cone flattens to a ring, and the result is still right: radii 20 and 10
    // give pi * 30 * 10 mm^2.
    const double slant = std::sqrt((x_low - x_high) * (x_low - x_high) + (y_high - y_low) * (y_high - y_low));
    return kPi * (y_high + y_low) * slant / 1e6;
}

ArcPoints functions_MOC_GE_Sauer::points_on_circle(const Throat& throat, int count, double start_angle,
                                                   double end_angle, double end_wall_angle_deg)
{
    const double R = throat.arc_radius;
    const double rad_throat = throat.radius;
    ArcPoints out;
    if (count <= 0) return out;
    const auto n = static_cast<std::size_t>(count);
    out.x.reserve(n);
    out.y.reserve(n);
    out.tangent_angle.reserve(n);
    for (const double phi : linspace(start_angle, end_angle, count)) {
        // The circle's centre is (0, rad_throat + R), so phi = -pi/2 is the throat point.
        out.x.push_back(R * std::cos(phi));
        out.y.push_back(rad_throat + R + R * std::sin(phi));
    }
    // Each angle is that of the chord to the next point. The last point has no next one and takes
    // the given wall angle, which keeps the three sequences equally long.
    for (std::size_t i = 1; i < n; ++i)
        out.tangent_angle.push_back(std::atan2(out.y[i] - out.y[i - 1], out.x[i] - out.x[i - 1]));
    out.tangent_angle.push_back(end_wall_angle_deg * kDeg);
    return out;
}

}  // namespace vantorel
