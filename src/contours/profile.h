#pragma once
// The complete nozzle profile: the convergent section from the chamber to the throat, then the
// designed (supersonic) wall. Lengths in mm, angles in degrees, x along the axis with x = 0 at
// the throat, y the radius.
//
// From the chamber to the throat the convergent wall is made of three tangent pieces:
//   1. the chamber arc (radius chamber_arc_radius, centre inside the chamber), which turns the
//      wall from axial (0°) to -half_angle,
//   2. a straight cone at -half_angle,
//   3. the upstream throat arc (radius throat_arc_radius, centre (0, r_t + throat_arc_radius)),
//      which turns the wall back to axial at the throat (0, r_t).
// The designed wall starts at the throat with its own arc, whose centre also lies straight
// above the throat, so both arcs have a horizontal tangent there and the profile has no kink.

#include <span>
#include <vector>

namespace vantorel {

struct ConvergentSection {
    double chamber_radius{};      // mm, radius of the chamber where the convergent section starts
    double half_angle_deg = 30;   // degrees, half angle of the cone
    double throat_arc_radius{};   // mm, radius of the upstream throat arc
    double chamber_arc_radius{};  // mm, radius of the arc that leaves the chamber
};

struct ProfilePoint {
    double x{};
    double y{};
};

// Where the pieces of the convergent section meet, for a throat of radius r_t.
struct ConvergentJoints {
    ProfilePoint chamber_start;       // start of the chamber arc: (x, chamber_radius), wall axial
    ProfilePoint chamber_arc_centre;  // (chamber_start.x, chamber_radius - chamber_arc_radius)
    ProfilePoint cone_start;          // end of the chamber arc, wall at -half_angle
    ProfilePoint cone_end;            // start of the throat arc, wall at -half_angle
    ProfilePoint throat_arc_centre;   // (0, r_t + throat_arc_radius)
    ProfilePoint throat;              // (0, r_t), wall axial
};

// Throws CalculationError when the pieces cannot close: a non-positive or non-finite radius, a
// half angle outside (0°, 90°), or a chamber radius no larger than the throat radius plus
// what the two arcs alone turn through, r_t + (chamber_arc_radius + throat_arc_radius)
// (1 - cos half_angle).
ConvergentJoints convergent_joints(const ConvergentSection& section, double throat_radius);

struct Profile {
    std::vector<double> x;  // mm, strictly increasing
    std::vector<double> y;  // mm
};

// The convergent wall from the chamber to the throat, both ends included. Each arc is split
// into equal chords whose sagitta R (1 - cos(dphi / 2)) is at most chord_tolerance_mm; the
// cone is one straight segment. Throws CalculationError as convergent_joints does, or for a
// chord tolerance that is not a positive number.
Profile convergent_wall(const ConvergentSection& section, double throat_radius, double chord_tolerance_mm);

// The convergent wall followed by the designed wall, which must start at the throat (x = 0;
// its first y is the throat radius) and run downstream with strictly increasing x. The throat
// point appears once. Throws CalculationError when the designed wall does not.
Profile complete_profile(const ConvergentSection& section, std::span<const double> wall_x,
                         std::span<const double> wall_y, double chord_tolerance_mm = 0.01);

}  // namespace vantorel
