#pragma once
// The smooth wall between the computed wall points, for drawings.
//
// The characteristics give the wall as a sequence of points only. Between them the wall is
// taken as the cubic interpolating spline through the points: a parametric curve C(u) =
// (x(u), y(u)) with the chord-length parameter u (u_0 = 0, u_i = u_{i-1} + |P_i - P_{i-1}|,
// close to the arc length, so a long segment is not squeezed into a short parameter span),
// twice continuously differentiable, and with the "not-a-knot" end conditions: the third
// derivative is continuous at the second and at the last-but-one point, so the two end
// segments are parts of the same cubic as their neighbours and no curvature is imposed at
// the throat or the exit. As a B-spline this is degree 3 with the knots
//     u_0 u_0 u_0 u_0, u_2, u_3, ..., u_{n-3}, u_{n-1} u_{n-1} u_{n-1} u_{n-1}
// and n control points, found from the n conditions C(u_i) = P_i (de Boor, "A Practical
// Guide to Splines", ch. XIII). With 3 points the curve is the parabola through them, with
// 2 the straight segment; both are written as one cubic Bezier piece.
//
// Both the SPLINE of a drawing and the densified polyline are made from this one curve.

#include <cstddef>
#include <span>
#include <vector>

namespace vantorel {

struct CurvePoint {
    double x = 0.0, y = 0.0;
};

// A clamped, non-rational B-spline curve in the plane.
struct BSplineCurve {
    int degree = 3;
    std::vector<double> knots;        // non-decreasing; control points + degree + 1 values
    std::vector<CurvePoint> control;  // control points
    // The curve at parameter u, clamped to [knots[degree], knots[control.size()]].
    CurvePoint at(double u) const;
    // The derivative curve dC/du: one degree less (degree 0 gives the zero curve).
    BSplineCurve derivative() const;
};

struct WallSpline {
    BSplineCurve curve;
    std::vector<CurvePoint> points;  // the points interpolated, repeated points left out
    std::vector<double> parameters;  // the chord-length parameter of each point
};

// The interpolating cubic through (x[i], y[i]) for the indices both sequences have. A point
// equal to the one before it is left out (it adds no shape, and the chord parameter cannot
// tell the two apart). Throws std::invalid_argument when a coordinate is not finite or
// fewer than 2 distinct points remain; the message says which.
WallSpline interpolating_wall_spline(std::span<const double> x, std::span<const double> y);

// The polyline through the spline's points with points of the curve inserted so that no
// chord is further than `tolerance` from the curve between its ends. Each point segment
// [u_i, u_i+1] is cut into m equal parameter steps, m the least for which the bound
//     sagitta <= h^2/8 * max |C''|
// (h the parameter step; C'' is linear on the segment, so its largest length is at an end)
// is within the tolerance. The interpolated points are kept exactly. Throws
// std::invalid_argument when the tolerance is not a positive finite number or would need
// more than `max_vertices` vertices.
std::vector<CurvePoint> densified_wall(const WallSpline& wall, double tolerance, std::size_t max_vertices = 1000000);

}  // namespace vantorel
