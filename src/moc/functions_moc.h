#pragma once
// Method of characteristics for steady, isentropic, irrotational, axisymmetric flow of a
// calorically perfect gas: closed-form relations, the Sauer initial value line at the
// throat, bookkeeping flags of the net, small geometric helpers and the unit processes.
//
// Coordinates: x along the axis (flow direction), y radial, both in mm; the throat wall
// point is (0, rad_throat). Angles in degrees at the interface, radians inside formulas.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/design.h"

namespace vantorel {

// The velocity state the unit processes work with: components u (axial) and v (radial),
// speed of sound a and w = V cos(mu), all m/s.
struct FlowState {
    double u, v, a, w;
};

// A known point of the net: position (mm), Mach number, flow angle (degrees). A point that
// a unit process computed also carries its velocity state, so the next unit process need not
// derive it again from the Mach number and the flow angle (the same values to rounding).
struct KnownPoint {
    double x, y, Ma, theta;
    bool has_state = false;
    FlowState state{};
};

// A computed point: position (mm), Mach number, flow angle (degrees), velocity (m/s), and
// its Mach angle (degrees). The Mach angle follows from the Mach number; the constructions
// rarely need it, so it is formed on request rather than for each of the thousands of points.
struct NetPoint {
    double x, y, Ma, theta, V;
    FlowState state{};  // u, v, a, w of the point (v >= 0, as theta)

    double mu() const;  // asin(1/Ma), degrees
    KnownPoint known() const { return {x, y, Ma, theta, true, state}; }
};

// A wall point on the throat arc, with the resolution flag: true when the point it was
// computed from had no value (the net is too coarse to reach the arc).
struct ArcWallPoint {
    NetPoint point;
    bool resolution_flag;
};

struct Point2 {
    double x, y;
    friend bool operator==(const Point2&, const Point2&) = default;
};

struct Polyline {
    std::vector<double> x, y;
};

struct ArcPoints {
    std::vector<double> x, y;
    std::vector<double> tangent_angle;  // radians
};

// Gas and iteration control of the unit processes. A construction forms it once from its
// design and hands the same context to every unit process of a net.
struct UnitProcessContext {
    double T0;  // K, stagnation temperature
    double R;   // J/(kg K)
    double gamma;
    int loop_numb;     // at most loop_numb - 1 corrector passes follow the predictor
    double tolerance;  // relative change that ends the passes

    // Derived once: stagnation speed of sound squared and (gamma - 1)/2.
    double a0_sq() const { return gamma * R * T0; }
    double half_gm1() const { return 0.5 * (gamma - 1.0); }

    static UnitProcessContext of(const NozzleDesign& d)
    {
        return {d.gas.T0, d.gas.R, d.gas.gamma, d.grid.loop_numb, d.grid.tolerance};
    }
};

class functions_MOC_GE_Sauer {
public:
    // ---- Gas-dynamic relations -----------------------------------------------------------

    // Exit Mach number of the isentropic expansion of the gas from its chamber pressure to
    // p_ambient. Throws CalculationError when that expansion has no supersonic solution (chamber
    // pressure not above p_ambient, or not finite). (A design's: NozzleDesign::exit_Mach.)
    static double Mach_exit(const IdealGas& gas, double p_ambient);

    static double get_density_ideal_gas(double p, double R, double T);
    static double get_density_isentropic(double Ma, double rho0, double gamma);

    // ---- Initial value line ----------------------------------------------------------------

    // n_lines radii from the wall (y = rad_throat) toward the axis, by repeated subtraction
    // of rad_throat / n_lines. No point lies on the axis.
    static std::vector<double> distribute_y_on_IVL(int n_lines, double rad_throat);
    // Axial position (mm) of the Sauer line at radius y (mm).
    static double get_IVL(double gamma, double rad_arc, double rad_throat, double delta, double y);

    // ---- Net bookkeeping -----------------------------------------------------------------

    static std::int64_t get_n_points_inner(int n_lines);
    // Flags over positions 0..N: the perfect squares 1, 4, 9, ... are the kernel's axis points.
    static std::vector<std::uint8_t> mark_as_xAxis_point_inner(std::int64_t n_points);
    // Flags over positions 0..2n: position 1 is the wall point of a middle row.
    static std::vector<std::uint8_t> mark_as_wall_Point_middle(int n_lines);
    // Flags over positions 0..2n: position 2n is the axis point of a middle row.
    static std::vector<std::uint8_t> mark_as_xAxis_point_middle(int n_lines);

    // ---- Geometry --------------------------------------------------------------------------

    // Linear interpolation (and extrapolation) of val2 at in2 between (in1, val1), (in3, val3).
    static double interpolate(double in1, double val1, double in2, double in3, double val3);

    // Crossing of the line through (x0, y0) with direction angle phi (degrees) and the
    // segment p1-p2, ends included; the crossing may lie behind the start point.
    // Nothing when the line misses the segment or runs parallel to it.
    static std::optional<Point2> straight_segment_intersection(double x0, double y0, double phi_deg, Point2 p1,
                                                               Point2 p2);

    // Exit wall point: the exit radius from the exit area (m^2), on the straight line from
    // (x0, y0) at the Mach angle mu0 (degrees).
    static Point2 get_last_wallpoint(double x0, double y0, double mu0_deg, double area_exit);

    // n equally spaced points from start to end, both included.
    static Polyline distribute_points_on_lc(Point2 start, Point2 end, int n);

    // Lateral area (m^2) of the conical frustum swept by the segment between two points
    // (mm) rotated about the axis.
    static double get_Area_trunc_cone(double y_high, double y_low, double x_high, double x_low);

    // Points on the throat arc, the circle of radius R (mm) about (0, rad_throat + R); angles
    // on the circle in radians, end wall angle in degrees.
    static ArcPoints points_on_circle(const Throat& throat, int count, double start_angle, double end_angle,
                                      double end_wall_angle_deg);

    // ---- Unit processes ------------------------------------------------------------------

    // Velocity state of a known point from its Mach number and flow angle (or the state it
    // carries).
    static FlowState flow_state(const KnownPoint& p, const UnitProcessContext& c);

    // Point 1 reaches the new point along its right-running characteristic (C-, slope
    // tan(theta - mu)), point 2 along its left-running one (C+, slope tan(theta + mu)).
    // No unit process throws: impossible states give NaN, which propagates.

    static NetPoint get_new_point(const KnownPoint& p1, const KnownPoint& p2, const UnitProcessContext& c);
    // Point 2 on the axis: the C+ source term takes the C- side's v/y.
    static NetPoint get_new_point_one_after_xAxis(const KnownPoint& p1, const KnownPoint& p2,
                                                  const UnitProcessContext& c);
    // Point 1 on the last characteristic: the C- source term takes the C+ side's v/y.
    static NetPoint get_new_point_one_before_lc(const KnownPoint& p1, const KnownPoint& p2,
                                                const UnitProcessContext& c);
    // The C- characteristic of point 1 meets the axis.
    static NetPoint get_new_point_xAxis(const KnownPoint& p1, const UnitProcessContext& c);
    // The C+ characteristic of point 2 meets the throat arc (throat radius r_t, arc radius R_c).
    static ArcWallPoint get_fixed_circ_arc_wallpoint(const KnownPoint& p2, double r_t, double R_c,
                                                     const UnitProcessContext& c);
    // The C+ characteristic of point 2 meets the parabola given as the quadratic Bezier curve
    // N, Q, E (x growing along it), or its continuation past E.
    static NetPoint get_fixed_parabola_wallpoint(const KnownPoint& p2, Point2 N, Point2 Q, Point2 E,
                                                 const UnitProcessContext& c);
    // The C+ characteristic of point 2 meets the line through the wall segment.
    static NetPoint get_fixed_segment_wallpoint(const KnownPoint& p2, double x_w1, double y_w1, double x_w2,
                                                double y_w2, const UnitProcessContext& c);
    // (All three wall points are predictor-corrector: second order like the interior point.)
};

}  // namespace vantorel
