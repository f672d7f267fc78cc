#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/wall_spline.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::throws_with;

// The distance of q from the segment a-b.
double distance_to_segment(CurvePoint q, CurvePoint a, CurvePoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double s = len2 > 0.0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(q.x - a.x - s * dx, q.y - a.y - s * dy);
}

// Points of a circle of radius r about the origin, at the angles given (radians).
void arc(double r, const std::vector<double>& angles, std::vector<double>& x, std::vector<double>& y)
{
    for (double a : angles) {
        x.push_back(r * std::sin(a));
        y.push_back(r * std::cos(a));
    }
}

// n angles from 0 to `sweep`, unevenly spaced (the wall points of a nozzle are not even).
std::vector<double> uneven_angles(int n, double sweep)
{
    std::vector<double> a;
    for (int i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / (n - 1);
        a.push_back(sweep * (s + 0.15 * std::sin(std::numbers::pi * s) * (1.0 - s)));
    }
    return a;
}

// A nozzle-like wall: a throat arc turning into a flattening bell, with long segments at the end.
void bell_wall(std::vector<double>& x, std::vector<double>& y)
{
    for (int i = 0; i < 40; ++i) {
        const double s = std::pow(static_cast<double>(i) / 39.0, 1.6);
        x.push_back(4400.0 * s);
        y.push_back(261.0 * (1.0 + 3.2 * std::sqrt(s) - 1.1 * s));
    }
}

TEST(WallSpline, PassesThroughEveryPoint)
{
    std::vector<double> bell_x, bell_y, arc_x, arc_y;
    bell_wall(bell_x, bell_y);
    arc(100.0, uneven_angles(9, 1.2), arc_x, arc_y);
    const struct {
        const char* what;
        std::vector<double> x, y;
        std::size_t distinct;
    } cases[] = {
        {"bell wall", bell_x, bell_y, 40},
        {"uneven arc", arc_x, arc_y, 9},
        {"two points", {0.0, 391.5}, {261.0, 523.0}, 2},
        {"three points", {0.0, 10.0, 30.0}, {261.0, 270.0, 275.0}, 3},
        {"four points", {0.0, 10.0, 30.0, 31.0}, {261.0, 270.0, 275.0, 280.0}, 4},
        {"a repeated point is left out", {0.0, 10.0, 10.0, 30.0, 45.0}, {1.0, 5.0, 5.0, 7.0, 7.5}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WallSpline w = interpolating_wall_spline(c.x, c.y);
        ASSERT_EQ(w.points.size(), c.distinct);
        ASSERT_EQ(w.parameters.size(), c.distinct);
        EXPECT_EQ(w.curve.knots.size(), w.curve.control.size() + 4);
        for (std::size_t i = 0; i < w.points.size(); ++i) {
            const CurvePoint p = w.curve.at(w.parameters[i]);
            EXPECT_LT(std::hypot(p.x - w.points[i].x, p.y - w.points[i].y), 1e-9) << "point " << i;
        }
        // The chord-length parameter: its steps are the distances between the points.
        for (std::size_t i = 1; i < w.points.size(); ++i)
            EXPECT_NEAR(w.parameters[i] - w.parameters[i - 1],
                        std::hypot(w.points[i].x - w.points[i - 1].x, w.points[i].y - w.points[i - 1].y), 1e-12);
    }
}

// Points on a straight line give the line, and points on the graph of a cubic give a curve on
// that graph between them, both within rounding: the interpolation is exact for what it can
// represent and the not-a-knot ends add no spurious bending.
TEST(WallSpline, ReproducesALineAndACubicGraph)
{
    const std::vector<double> line_x{0.0, 3.0, 4.0, 10.0, 25.0, 26.0}, line_y{1.0, 2.5, 3.0, 6.0, 13.5, 14.0};
    const WallSpline line = interpolating_wall_spline(line_x, line_y);
    for (int k = 0; k <= 500; ++k) {
        const CurvePoint p = line.curve.at(line.parameters.back() * k / 500.0);
        EXPECT_NEAR(p.y, 1.0 + 0.5 * p.x, 1e-12) << k;
    }

    auto f = [](double x) { return 261.0 + 0.4 * x - 2e-3 * x * x + 3e-6 * x * x * x; };
    std::vector<double> x, y;
    for (int i = 0; i <= 200; ++i) {
        x.push_back(2.0 * i);
        y.push_back(f(x.back()));
    }
    const WallSpline cubic = interpolating_wall_spline(x, y);
    double worst = 0.0;
    for (int k = 0; k <= 4000; ++k) {
        const CurvePoint p = cubic.curve.at(cubic.parameters.back() * k / 4000.0);
        worst = std::max(worst, std::abs(p.y - f(p.x)));
    }
    EXPECT_LT(worst, 1e-6);
}

// On a circle the interpolation error falls with the fourth power of the point spacing, as
// for any cubic spline through a smooth curve: halving the spacing divides it by about 16.
TEST(WallSpline, ConvergesOnACircleAtFourthOrder)
{
    auto worst_radius_error = [](int n) {
        std::vector<double> x, y;
        arc(100.0, uneven_angles(n, 1.5), x, y);
        const WallSpline w = interpolating_wall_spline(x, y);
        double worst = 0.0;
        for (int k = 0; k <= 20000; ++k) {
            const CurvePoint p = w.curve.at(w.parameters.back() * k / 20000.0);
            worst = std::max(worst, std::abs(std::hypot(p.x, p.y) - 100.0));
        }
        return worst;
    };
    const double coarse = worst_radius_error(11), fine = worst_radius_error(21), finer = worst_radius_error(41);
    EXPECT_LT(coarse, 2e-2);
    EXPECT_GT(coarse / fine, 10.0);
    EXPECT_GT(fine / finer, 10.0);
    EXPECT_LT(finer, 1e-4);
}

TEST(WallSpline, DerivativeIsTheSlopeOfTheCurve)
{
    std::vector<double> x, y;
    bell_wall(x, y);
    const WallSpline w = interpolating_wall_spline(x, y);
    const BSplineCurve d1 = w.curve.derivative(), d2 = d1.derivative();
    const double h = 1e-3;
    for (double s : {0.003, 0.2, 0.5, 0.77, 0.999}) {
        const double u = s * w.parameters.back();
        const CurvePoint a = w.curve.at(u - h), b = w.curve.at(u + h), m = w.curve.at(u);
        const CurvePoint slope = d1.at(u), bend = d2.at(u);
        EXPECT_NEAR(slope.x, (b.x - a.x) / (2 * h), 1e-6) << s;
        EXPECT_NEAR(slope.y, (b.y - a.y) / (2 * h), 1e-6) << s;
        EXPECT_NEAR(bend.x, (b.x - 2 * m.x + a.x) / (h * h), 1e-3) << s;
        EXPECT_NEAR(bend.y, (b.y - 2 * m.y + a.y) / (h * h), 1e-3) << s;
        // Chord length is nearly arc length: the speed along the curve stays near 1.
        EXPECT_NEAR(std::hypot(slope.x, slope.y), 1.0, 0.05) << s;
    }
}

// Every point of the curve lies within the tolerance of the dense polyline, the computed
// points are its vertices unchanged, and it does not use many more vertices than a circle of
// the same radius strictly needs.
TEST(WallSpline, DensifiedChordsStayWithinTheTolerance)
{
    std::vector<double> bell_x, bell_y, arc_x, arc_y;
    bell_wall(bell_x, bell_y);
    const double radius = 100.0, sweep = 1.5;
    arc(radius, uneven_angles(12, sweep), arc_x, arc_y);
    const struct {
        const char* what;
        std::vector<double> x, y;
        double tolerance;
    } cases[] = {
        {"bell 0.05 mm", bell_x, bell_y, 0.05}, {"bell 0.002 mm", bell_x, bell_y, 0.002},
        {"arc 0.5 mm", arc_x, arc_y, 0.5},      {"arc 0.01 mm", arc_x, arc_y, 0.01},
        {"arc 1 m", arc_x, arc_y, 1000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WallSpline w = interpolating_wall_spline(c.x, c.y);
        const std::vector<CurvePoint> dense = densified_wall(w, c.tolerance);
        ASSERT_GE(dense.size(), w.points.size());

        // The computed points, in order and bit for bit.
        std::size_t next = 0;
        for (const CurvePoint& v : dense)
            if (next < w.points.size() && v.x == w.points[next].x && v.y == w.points[next].y) ++next;
        EXPECT_EQ(next, w.points.size());

        // Sample the curve finely; each sample is near one of the few chords around its place.
        double worst = 0.0;
        std::size_t segment = 0;
        for (int k = 0; k <= 50000; ++k) {
            const CurvePoint p = w.curve.at(w.parameters.back() * k / 50000.0);
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t j = segment; j + 1 < dense.size() && j < segment + 4; ++j) {
                const double d = distance_to_segment(p, dense[j], dense[j + 1]);
                if (d < best) best = d, segment = std::max(segment, j);
            }
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, c.tolerance * (1 + 1e-9));
        EXPECT_GT(worst, 0.0);

        if (c.x == arc_x) {
            // The fewest chords of a circle with sagitta at most the tolerance.
            const double tol = std::min(c.tolerance, radius);
            const double fewest = std::ceil(sweep / (2.0 * std::acos(1.0 - tol / radius)));
            EXPECT_LE(static_cast<double>(dense.size() - 1), 1.3 * fewest + static_cast<double>(w.points.size()));
        }
    }
}

TEST(WallSpline, RefusesWhatIsNotACurve)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> x, y;
        std::string fragment;
    } cases[] = {
        {{}, {}, "at least 2 distinct points, got 0"},
        {{1.0, 1.0, 1.0}, {2.0, 2.0, 2.0}, "at least 2 distinct points, got 1"},
        {{1.0, 2.0, 3.0}, {2.0, nan, 4.0}, "wall point 1 is not finite (x = 2.0, y = nan)"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(throws_with<std::invalid_argument>([&] { interpolating_wall_spline(c.x, c.y); }, c.fragment))
            << c.fragment;

    const std::vector<double> x{0.0, 100.0, 200.0, 300.0}, y{0.0, 50.0, 0.0, 50.0};
    const WallSpline w = interpolating_wall_spline(x, y);
    for (double tolerance : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(throws_with<std::invalid_argument>([&] { densified_wall(w, tolerance); },
                                                       "chord tolerance must be a positive number"))
            << tolerance;
    EXPECT_TRUE(throws_with<std::invalid_argument>([&] { densified_wall(w, 1e-12); }, "needs more than 1000000"));
    EXPECT_TRUE(throws_with<std::invalid_argument>([&] { densified_wall(w, 0.01, 50); }, "needs more than 50"));
}

}  // namespace
}  // namespace vantorel
