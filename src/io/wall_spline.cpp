#include "io/wall_spline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/format.h"

namespace vantorel {
namespace {

// The knot span of u: the index s with knots[s] <= u < knots[s+1], kept within the curve's
// parameter range [knots[p], knots[n]] (n control points, degree p), so that u at the end
// falls into the last span.
std::size_t knot_span(const std::vector<double>& knots, int degree, std::size_t count, double u)
{
    const std::size_t first = static_cast<std::size_t>(degree), last = count - 1;
    if (u >= knots[last + 1]) return last;
    if (u <= knots[first]) return first;
    const auto above = std::upper_bound(knots.begin() + static_cast<std::ptrdiff_t>(first),
                                        knots.begin() + static_cast<std::ptrdiff_t>(last + 1), u);
    return static_cast<std::size_t>(above - knots.begin()) - 1;
}

// The degree + 1 basis functions N_{s-p}, ..., N_s that are non-zero in span s, at u (the
// Cox-de Boor recurrence in the triangular form of Piegl and Tiller, algorithm A2.2).
std::array<double, 4> basis_functions(const std::vector<double>& knots, int degree, std::size_t span, double u)
{
    std::array<double, 4> n{1.0, 0.0, 0.0, 0.0};
    std::array<double, 4> left{}, right{};
    for (int j = 1; j <= degree; ++j) {
        left[j] = u - knots[span + 1 - static_cast<std::size_t>(j)];
        right[j] = knots[span + static_cast<std::size_t>(j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = n[r] / (right[r + 1] + left[j - r]);
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    return n;
}

double distance(const CurvePoint& a, const CurvePoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A cubic Bezier piece (knots a a a a b b b b) through the 2 or 3 points: the straight
// segment, or the parabola through three points, raised to degree 3.
BSplineCurve bezier_through(const std::vector<CurvePoint>& p, const std::vector<double>& u)
{
    const CurvePoint& first = p.front();
    const CurvePoint& last = p.back();
    CurvePoint middle{(first.x + last.x) / 2.0, (first.y + last.y) / 2.0};
    if (p.size() == 3) {
        // Quadratic Bezier Q(s) = (1-s)^2 P0 + 2 s (1-s) M + s^2 P2 through P1 at its chord parameter.
        const double s = (u[1] - u[0]) / (u[2] - u[0]);
        const double w = 2.0 * s * (1.0 - s);
        middle = {(p[1].x - (1 - s) * (1 - s) * first.x - s * s * last.x) / w,
                  (p[1].y - (1 - s) * (1 - s) * first.y - s * s * last.y) / w};
    }
    BSplineCurve c;
    c.knots = {u.front(), u.front(), u.front(), u.front(), u.back(), u.back(), u.back(), u.back()};
    c.control = {first,
                 {(first.x + 2.0 * middle.x) / 3.0, (first.y + 2.0 * middle.y) / 3.0},
                 {(2.0 * middle.x + last.x) / 3.0, (2.0 * middle.y + last.y) / 3.0},
                 last};
    return c;
}

// The not-a-knot cubic through n >= 4 points: the control points solve the collocation
// system sum_j N_j(u_i) c_j = P_i. Its matrix is banded (each row holds at most 4
// neighbouring basis functions, within 2 of the diagonal) and totally positive, so Gauss
// elimination without pivoting is stable (de Boor, ch. XIII).
BSplineCurve not_a_knot_cubic(const std::vector<CurvePoint>& p, const std::vector<double>& u)
{
    const std::size_t n = p.size();
    BSplineCurve c;
    c.knots.assign(4, u.front());
    for (std::size_t i = 2; i + 2 < n; ++i) c.knots.push_back(u[i]);
    c.knots.insert(c.knots.end(), 4, u.back());

    constexpr std::size_t half_band = 3;
    std::vector<std::array<double, 2 * half_band + 1>> band(n);  // band[i][j - i + 3] = A(i, j)
    auto entry = [&](std::size_t i, std::size_t j) -> double& { return band[i][j + half_band - i]; };
    std::vector<CurvePoint> rhs = p;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t span = knot_span(c.knots, 3, n, u[i]);
        const auto values = basis_functions(c.knots, 3, span, u[i]);
        for (std::size_t r = 0; r < 4; ++r) {
            const std::size_t j = span - 3 + r;
            if (values[r] == 0.0) continue;
            if (j + half_band < i || j > i + half_band)
                throw std::logic_error("wall spline: collocation entry outside the band");
            entry(i, j) = values[r];
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double pivot = entry(k, k);
        if (!(std::abs(pivot) > 1e-300))
            throw std::invalid_argument("the wall points cannot be interpolated: singular system at point " +
                                        std::to_string(k));
        for (std::size_t i = k + 1; i < std::min(n, k + half_band + 1); ++i) {
            const double factor = entry(i, k) / pivot;
            if (factor == 0.0) continue;
            for (std::size_t j = k; j < std::min(n, k + half_band + 1); ++j) entry(i, j) -= factor * entry(k, j);
            rhs[i].x -= factor * rhs[k].x;
            rhs[i].y -= factor * rhs[k].y;
        }
    }
    c.control.resize(n);
    for (std::size_t k = n; k-- > 0;) {
        CurvePoint sum = rhs[k];
        for (std::size_t j = k + 1; j < std::min(n, k + half_band + 1); ++j) {
            sum.x -= entry(k, j) * c.control[j].x;
            sum.y -= entry(k, j) * c.control[j].y;
        }
        c.control[k] = {sum.x / entry(k, k), sum.y / entry(k, k)};
    }
    return c;
}

}  // namespace

CurvePoint BSplineCurve::at(double u) const
{
    const std::size_t span = knot_span(knots, degree, control.size(), u);
    const double clamped = std::clamp(u, knots[static_cast<std::size_t>(degree)], knots[control.size()]);
    const auto n = basis_functions(knots, degree, span, clamped);
    CurvePoint sum;
    for (int r = 0; r <= degree; ++r) {
        const CurvePoint& c = control[span - static_cast<std::size_t>(degree) + static_cast<std::size_t>(r)];
        sum.x += n[r] * c.x;
        sum.y += n[r] * c.y;
    }
    return sum;
}

// The derivative of sum c_j N_{j,p} is sum q_j N_{j,p-1} on the knots without the first
// and last, with q_j = p (c_{j+1} - c_j) / (t_{j+p+1} - t_{j+1}) (Piegl and Tiller, eq. 3.8).
BSplineCurve BSplineCurve::derivative() const
{
    BSplineCurve d;
    if (degree == 0) {
        d = *this;
        for (CurvePoint& c : d.control) c = {};
        return d;
    }
    d.degree = degree - 1;
    d.knots.assign(knots.begin() + 1, knots.end() - 1);
    const auto p = static_cast<std::size_t>(degree);
    for (std::size_t j = 0; j + 1 < control.size(); ++j) {
        const double span = knots[j + p + 1] - knots[j + 1];
        const double f = span > 0.0 ? degree / span : 0.0;
        d.control.push_back({f * (control[j + 1].x - control[j].x), f * (control[j + 1].y - control[j].y)});
    }
    return d;
}

WallSpline interpolating_wall_spline(std::span<const double> x, std::span<const double> y)
{
    const std::size_t count = std::min(x.size(), y.size());
    WallSpline wall;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            throw std::invalid_argument("wall point " + std::to_string(i) + " is not finite (x = " + format_real(x[i]) +
                                        ", y = " + format_real(y[i]) + ")");
        const CurvePoint p{x[i], y[i]};
        if (!wall.points.empty() && wall.points.back().x == p.x && wall.points.back().y == p.y) continue;
        wall.parameters.push_back(wall.points.empty() ? 0.0 : wall.parameters.back() + distance(wall.points.back(), p));
        wall.points.push_back(p);
    }
    if (wall.points.size() < 2)
        throw std::invalid_argument("a wall curve needs at least 2 distinct points, got " +
                                    std::to_string(wall.points.size()));
    wall.curve = wall.points.size() < 4 ? bezier_through(wall.points, wall.parameters)
                                        : not_a_knot_cubic(wall.points, wall.parameters);
    return wall;
}

std::vector<CurvePoint> densified_wall(const WallSpline& wall, double tolerance, std::size_t max_vertices)
{
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        throw std::invalid_argument("the chord tolerance must be a positive number of millimetres, got " +
                                    format_real(tolerance));
    const BSplineCurve second = wall.curve.derivative().derivative();
    auto length = [](const CurvePoint& v) { return std::hypot(v.x, v.y); };

    // The steps of each segment first, so that a tolerance too fine is refused before
    // anything is built.
    std::vector<std::size_t> steps;
    std::size_t total = 1;
    for (std::size_t i = 0; i + 1 < wall.points.size(); ++i) {
        const double h = wall.parameters[i + 1] - wall.parameters[i];
        const double curvature =
            std::max(length(second.at(wall.parameters[i])), length(second.at(wall.parameters[i + 1])));
        const double needed = std::ceil(h * std::sqrt(curvature / (8.0 * tolerance)));
        if (!(needed <= static_cast<double>(max_vertices)) || total + static_cast<std::size_t>(needed) > max_vertices)
            throw std::invalid_argument("a chord tolerance of " + format_real(tolerance) + " mm needs more than " +
                                        std::to_string(max_vertices) + " vertices; choose a larger one");
        steps.push_back(std::max<std::size_t>(1, static_cast<std::size_t>(needed)));
        total += steps.back();
    }

    std::vector<CurvePoint> dense;
    dense.reserve(total);
    dense.push_back(wall.points.front());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double u0 = wall.parameters[i], h = wall.parameters[i + 1] - u0;
        for (std::size_t k = 1; k < steps[i]; ++k)
            dense.push_back(wall.curve.at(u0 + h * static_cast<double>(k) / static_cast<double>(steps[i])));
        dense.push_back(wall.points[i + 1]);
    }
    return dense;
}

}  // namespace vantorel
