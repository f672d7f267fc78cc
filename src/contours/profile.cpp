#include "contours/profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.h"
#include "core/format.h"

namespace vantorel {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

[[noreturn]] void refuse(const std::string& why)
{
    throw CalculationError("The convergent section cannot be built: " + why);
}

void require_positive(double value, const char* name)
{
    if (!std::isfinite(value) || value <= 0.0)
        refuse(std::string(name) + " = " + format_general(value) + " mm, it must be a positive number");
}

// Angles that split an arc of `sweep` radians and radius R into equal chords whose sagitta
// R (1 - cos(dphi / 2)) stays within `tolerance`.
int chords_for(double sweep, double R, double tolerance)
{
    const double half_step = std::acos(std::max(-1.0, 1.0 - tolerance / R));
    return std::max(1, static_cast<int>(std::ceil(sweep / (2.0 * half_step))));
}

}  // namespace

ConvergentJoints convergent_joints(const ConvergentSection& s, double r_t)
{
    require_positive(r_t, "throat radius");
    require_positive(s.chamber_radius, "chamber radius");
    require_positive(s.throat_arc_radius, "throat arc radius");
    require_positive(s.chamber_arc_radius, "chamber arc radius");
    if (!std::isfinite(s.half_angle_deg) || s.half_angle_deg <= 0.0 || s.half_angle_deg >= 90.0)
        refuse("half angle = " + format_general(s.half_angle_deg) + "°, it must lie in (0°, 90°)");

    const double a = s.half_angle_deg * kDegree;
    // Each arc lowers the wall by R (1 - cos a) while it turns through a; the cone takes the rest
    // of the drop from the chamber radius to the throat radius.
    const double arcs_drop = (s.chamber_arc_radius + s.throat_arc_radius) * (1.0 - std::cos(a));
    const double cone_drop = s.chamber_radius - r_t - arcs_drop;
    if (!(cone_drop > 0.0))
        refuse("chamber radius = " + format_general(s.chamber_radius) +
               " mm must exceed the throat radius plus the drop of the two arcs, " + format_general(r_t) + " + (" +
               format_general(s.chamber_arc_radius) + " + " + format_general(s.throat_arc_radius) + ") (1 - cos " +
               format_general(s.half_angle_deg) + "°) = " + format_general(r_t + arcs_drop) + " mm");

    ConvergentJoints j;
    j.throat = {0.0, r_t};
    j.throat_arc_centre = {0.0, r_t + s.throat_arc_radius};
    // On the throat arc the wall at angle -phi lies at centre + R (-sin phi, -cos phi).
    j.cone_end = {-s.throat_arc_radius * std::sin(a), j.throat_arc_centre.y - s.throat_arc_radius * std::cos(a)};
    j.cone_start = {j.cone_end.x - cone_drop / std::tan(a), j.cone_end.y + cone_drop};
    // On the chamber arc the wall at angle -phi lies at centre + R (sin phi, cos phi).
    j.chamber_arc_centre = {j.cone_start.x - s.chamber_arc_radius * std::sin(a),
                            j.cone_start.y - s.chamber_arc_radius * std::cos(a)};
    j.chamber_start = {j.chamber_arc_centre.x, s.chamber_radius};
    return j;
}

Profile convergent_wall(const ConvergentSection& s, double r_t, double tolerance)
{
    if (!std::isfinite(tolerance) || tolerance <= 0.0)
        refuse("chord tolerance = " + format_general(tolerance) + " mm, it must be a positive number");
    const ConvergentJoints j = convergent_joints(s, r_t);
    const double a = s.half_angle_deg * kDegree;

    Profile p;
    // Chamber arc: phi from 0 to a, the cone start included.
    const int n1 = chords_for(a, s.chamber_arc_radius, tolerance);
    for (int i = 0; i <= n1; ++i) {
        const double phi = a * i / n1;
        p.x.push_back(j.chamber_arc_centre.x + s.chamber_arc_radius * std::sin(phi));
        p.y.push_back(j.chamber_arc_centre.y + s.chamber_arc_radius * std::cos(phi));
    }
    // The cone is the chord from the cone start to the cone end; the throat arc: phi from a
    // down to 0, the cone end and the throat included.
    const int n2 = chords_for(a, s.throat_arc_radius, tolerance);
    for (int i = 0; i <= n2; ++i) {
        const double phi = a * (n2 - i) / n2;
        p.x.push_back(j.throat_arc_centre.x - s.throat_arc_radius * std::sin(phi));
        p.y.push_back(j.throat_arc_centre.y - s.throat_arc_radius * std::cos(phi));
    }
    // The joints computed from the pieces' own centres land within rounding of each other; the
    // joint values are the ones the pieces are tangent at.
    p.x[static_cast<std::size_t>(n1)] = j.cone_start.x, p.y[static_cast<std::size_t>(n1)] = j.cone_start.y;
    p.x[static_cast<std::size_t>(n1) + 1] = j.cone_end.x, p.y[static_cast<std::size_t>(n1) + 1] = j.cone_end.y;
    p.x.back() = 0.0, p.y.back() = r_t;
    return p;
}

Profile complete_profile(const ConvergentSection& s, std::span<const double> wall_x, std::span<const double> wall_y,
                         double tolerance)
{
    if (wall_x.empty() || wall_x.size() != wall_y.size())
        throw CalculationError("The complete profile needs a designed wall: got " + std::to_string(wall_x.size()) +
                               " x and " + std::to_string(wall_y.size()) + " y values");
    if (wall_x.front() != 0.0)
        throw CalculationError(
            "The designed wall must start at the throat (x = 0), not at x = " + format_general(wall_x.front()) + " mm");
    for (std::size_t i = 1; i < wall_x.size(); ++i)
        if (!(wall_x[i] > wall_x[i - 1]) || !std::isfinite(wall_x[i]) || !std::isfinite(wall_y[i]))
            throw CalculationError("The designed wall must run downstream with finite points: point " +
                                   std::to_string(i) + " at x = " + format_general(wall_x[i]) +
                                   " mm follows x = " + format_general(wall_x[i - 1]) + " mm");

    Profile p = convergent_wall(s, wall_y.front(), tolerance);
    // The convergent wall ends at the designed wall's first point, the throat.
    p.x.insert(p.x.end(), wall_x.begin() + 1, wall_x.end());
    p.y.insert(p.y.end(), wall_y.begin() + 1, wall_y.end());
    return p;
}

}  // namespace vantorel
