#pragma once
// The thrust-optimised parabola (TOP): a circular throat arc that turns the wall to the
// initial angle theta_max, then a parabola (a quadratic Bezier curve) tangent to the arc end
// and reaching the exit point at the exit angle theta_exit. The exit radius follows from the
// expansion ratio, the length is 80 % of a 15 degree cone.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/record.h"
#include "moc/functions_moc.h"

namespace vantorel {

class TOP_functions {
public:
    using Span = std::span<const double>;

    // The 1-D isentropic area ratio A/A* of the Mach number M.
    static double get_epsilon(double M, double gamma);
    // Exit abscissa (mm): 0.8 (sqrt(eps) - 1) r_t / tan 15 deg.
    static double get_nozzle_length(double epsilon, double rad_throat);
    // Slope m = tan(theta) and intercept b of the line through (x, y) at theta (degrees).
    static std::pair<double, double> get_line_from_point_angle(double x, double y, double theta_deg);
    // Crossing of y = m1 x + b1 and y = m2 x + b2, with x = |b2 - b1| / |m1 - m2| (never negative).
    static Point2 get_straight_intersection(double m1, double b1, double m2, double b2);
    // Crossing of the line through points 1, 2 with the line through points 3, 4.
    static Point2 get_line_intersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                        double y4);
    // Direction (degrees) of the segment from point 1 to point 2.
    static double get_angle_section(double x1, double y1, double x2, double y2);
    // The sequence resampled to `target_length` values, old and new values at equally spaced
    // positions on [0, 1]; unchanged when it has that length already.
    static std::vector<double> interpolate_to_length(Span data, std::size_t target_length);
};

class TOP_Data {
public:
    struct Row {
        double epsilon, theta_max, theta_exit;  // -, degrees, degrees
    };
    // Wall angles of thrust-optimised parabolas over the expansion ratio.
    static const std::vector<Row> data;

    // (theta_max, theta_exit) in degrees at `epsilon`: the table row, linear between rows,
    // and fitted curves outside 3.5 ... 100.
    static std::pair<double, double> get_theta_from_graph(const std::vector<Row>& table, double epsilon);
};

// The shape of a TOP wall: the throat arc about (0, r_t + R) from the throat point to N, where
// the wall angle reaches theta_max, then the parabola as the quadratic Bezier curve
// B(s) = (1 - s)^2 N + 2 s (1 - s) Q + s^2 E, s in [0, 1], whose control point Q is the
// crossing of the wall tangents at N and at the exit point E.
struct TopWall {
    double r_t = 0, R = 0;                 // throat and arc radius, mm
    double theta_max = 0, theta_exit = 0;  // degrees
    double epsilon = 0;                    // expansion ratio
    Point2 N{}, Q{}, E{};                  // mm
    bool exit_below_arc = false;           // exit radius not above the arc end

    Point2 parabola_at(double s) const;
    // Wall radius at abscissa x, for 0 <= x <= E.x.
    double radius_at(double x) const;
};

// Values that replace the design's for one TOP: the exit Mach number and the two wall angles
// (degrees). A search sets all three; a missing one is the design's.
struct TopOverrides {
    std::optional<double> Mach;
    std::optional<double> theta_max_deg;
    std::optional<double> theta_exit_deg;
};

// The expansion ratio of a TOP: the design's epsilon when set (non-zero), else the 1-D area
// ratio of the exit Mach number M (the design's exit Mach number when M is 0).
double top_expansion_ratio(const NozzleDesign& d, double M);

// The wall of the exit Mach number M (through the expansion ratio) and the two angles, on the
// design's throat. Throws CalculationError naming theta_max_deg, theta_exit_deg and
// Mach_exit when the wall would fold back on itself (Q not strictly between N and E in x, so
// x would not grow along the parabola), and for equal angles.
TopWall make_top_wall(const NozzleDesign& d, double M, double theta_max, double theta_exit);

// The TOP wall as a polyline of 2n - 1 points (n arc points, n - 2 parabola points, the exit
// point), with the control legs of its construction and its `Error` flag (the exit radius
// not above the arc end). Throws CalculationError as make_top_wall does.
struct TopContour {
    Sequence x, y;            // mm
    Sequence legs_x, legs_y;  // the points on the control legs N..Q and Q..E
    int error = 0;
    TopWall shape;
};
TopContour compute_top_contour(const NozzleDesign& d, double M, double theta_max, double theta_exit);
// The same for the design with the overrides (the exit Mach number 0 meaning the one from the
// pressures). The bare wall takes no angle from the table: a missing angle throws
// CalculationError naming its key, the exit angle asked for first.
TopContour compute_top_contour(const NozzleDesign& d, const TopOverrides& given);

}  // namespace vantorel
