// Unit processes of the method of characteristics.
//
// Each new point comes from a modified-Euler predictor-corrector on the compatibility
// equations written in the velocity components u (axial) and v (radial):
//   along C+-:  dy/dx = lambda = tan(theta +- mu)
//               Q du + R dv - S dx = 0,  Q = u^2 - a^2,  R = 2uv - Q lambda,  S = a^2 v / y.
// The predictor takes the coefficients at the known points; each corrector pass takes
// them at the states averaged between the known points and the new point.
//
// Slopes without trigonometry: with tan(theta) = v/u and tan(mu) = a/w, where
// w = sqrt(V^2 - a^2) = V cos(mu),
//   tan(theta + mu) = (v w + a u) / (u w - v a),   tan(theta - mu) = (v w - a u) / (u w + v a).
// This is the angle-sum identity multiplied through by u w; it agrees with the direct
// tan(atan(v/u) +- asin(a/V)) to rounding and yields NaN where the direct form does.

#include <cmath>
#include <numbers>

#include "moc/functions_moc.h"

namespace vantorel {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

using State = FlowState;

// Coefficients of the compatibility equation along one characteristic.
struct Coeffs {
    double lambda, Q, R, S;
};

// State of a known point given by Mach number and flow angle. With sin(mu) = 1/M the
// velocity relation V = sqrt(a0^2 / (sin^2 mu + (g-1)/2)) gives
//   a = V sin(mu) = sqrt(a0^2 / (1 + (g-1)/2 M^2)),  V = M a,  w = V cos(mu) = a sqrt(M^2 - 1),
// so the speed of sound and w come from two independent roots (NaN for M < 1, as asin(1/M)).
inline State known_state(const KnownPoint& p, const UnitProcessContext& c)
{
    if (p.has_state) return p.state;
    const double th = p.theta * kDeg;
    const double M = p.Ma;
    const double a = std::sqrt(c.a0_sq() / (1.0 + c.half_gm1() * M * M));
    const double V = M * a;
    return {V * std::cos(th), V * std::sin(th), a, a * std::sqrt(M * M - 1.0)};
}

// State from averaged velocity components: a from the energy equation
// a^2 = a0^2 - (g-1)/2 V^2, and w^2 = V^2 - a^2 = (1 + (g-1)/2) V^2 - a0^2.
inline State averaged_state(double u, double v, const UnitProcessContext& c)
{
    const double V_sq = u * u + v * v;
    return {u, v, std::sqrt(c.a0_sq() - c.half_gm1() * V_sq), std::sqrt((1.0 + c.half_gm1()) * V_sq - c.a0_sq())};
}

inline double slope_plus(const State& s) { return (s.v * s.w + s.a * s.u) / (s.u * s.w - s.v * s.a); }
inline double slope_minus(const State& s) { return (s.v * s.w - s.a * s.u) / (s.u * s.w + s.v * s.a); }

// Coefficients with the source term a^2 v_src / y_src (v_src, y_src usually the side's own).
inline Coeffs coeffs(const State& s, double lambda, double v_src, double y_src)
{
    const double Q = s.u * s.u - s.a * s.a;
    return {lambda, Q, 2.0 * s.u * s.v - Q * lambda, s.a * s.a * v_src / y_src};
}

// Crossing of the C- line through point 1 and the C+ line through point 2, and the two
// compatibility equations solved for (u3, v3); always with the unaveraged u, v of the
// known points.
struct Solution {
    double x, y, u, v;
};

inline Solution solve(const Coeffs& m, const Coeffs& p, const KnownPoint& p1, const State& s1, const KnownPoint& p2,
                      const State& s2)
{
    Solution r;
    r.x = (p1.y - p2.y + p.lambda * p2.x - m.lambda * p1.x) / (p.lambda - m.lambda);
    r.y = p1.y + m.lambda * (r.x - p1.x);
    const double Tm = m.S * (r.x - p1.x) + m.Q * s1.u + m.R * s1.v;
    const double Tp = p.S * (r.x - p2.x) + p.Q * s2.u + p.R * s2.v;
    const double inv_den = 1.0 / (p.Q * m.R - m.Q * p.R);  // independent of the position
    r.u = (Tp * m.R - Tm * p.R) * inv_den;
    r.v = (p.Q * Tm - m.Q * Tp) * inv_den;
    return r;
}

// Signed relative change against the previous pass: a decrease of any size passes.
inline bool settled(double now, double before, double tol) { return (now - before) / before <= tol; }

inline NetPoint result(double x, double y, double u, double v, const UnitProcessContext& c)
{
    const double V_sq = u * u + v * v;
    const double V = std::sqrt(V_sq);
    const double a = std::sqrt(c.a0_sq() - c.half_gm1() * V_sq);
    // theta = arccos(u / V): never negative, also when v < 0; the state the next unit
    // process would derive from this theta has the radial component |v|. For forward flow
    // it is formed as atan(|v| / u), the same angle, better conditioned near 0 and cheaper.
    const State s{u, std::abs(v), a, std::sqrt(V_sq - a * a)};
    const double theta = u > 0.0 ? std::atan(std::abs(v) / u) : std::acos(u / V);
    return {x, y, V / a, theta * kRadToDeg, V, s};
}

enum class Variant {
    Interior,
    AfterAxis,                 // point 2 on the axis (y2 = 0): S+ uses the C- side's v/y
    BeforeLastCharacteristic,  // point 1 on the last characteristic: S- uses the C+ side's v/y
};

template <Variant variant>
NetPoint two_point(const KnownPoint& p1, const KnownPoint& p2, const UnitProcessContext& c)
{
    constexpr bool minus_from_plus = variant == Variant::BeforeLastCharacteristic;
    constexpr bool plus_from_minus = variant == Variant::AfterAxis;
    const State s1 = known_state(p1, c);
    const State s2 = known_state(p2, c);

    // Side states sm (C-, from point 1) and sp (C+, from point 2) with their radii.
    auto side_coeffs = [](const State& sm, double ym, const State& sp, double yp, Coeffs& m, Coeffs& p) {
        m = coeffs(sm, slope_minus(sm), minus_from_plus ? sp.v : sm.v, minus_from_plus ? yp : ym);
        p = coeffs(sp, slope_plus(sp), plus_from_minus ? sm.v : sp.v, plus_from_minus ? ym : yp);
    };

    Coeffs m, p;
    side_coeffs(s1, p1.y, s2, p2.y, m, p);
    Solution r = solve(m, p, p1, s1, p2, s2);

    Solution prev = r;
    for (int i = 0; i <= c.loop_numb - 2; ++i) {
        const State sm = averaged_state(0.5 * (s1.u + r.u), 0.5 * (s1.v + r.v), c);
        const State sp = averaged_state(0.5 * (s2.u + r.u), 0.5 * (s2.v + r.v), c);
        side_coeffs(sm, 0.5 * (p1.y + r.y), sp, 0.5 * (p2.y + r.y), m, p);
        r = solve(m, p, p1, s1, p2, s2);

        if (i >= 1 && settled(r.u, prev.u, c.tolerance) && settled(r.y, prev.y, c.tolerance) &&
            (!minus_from_plus || settled(r.v, prev.v, c.tolerance)))
            break;
        prev = r;
    }
    return result(r.x, r.y, r.u, r.v, c);
}

// Tangency with a wall of slope k at the new point: with the C+ compatibility equation,
// u3 = T+ / (Q+ + R+ k) and v3 = k u3.
inline void wall_velocity(const Coeffs& p, double x3, const KnownPoint& p2, const State& s2, double k, double& u3,
                          double& v3)
{
    const double Tp = p.S * (x3 - p2.x) + p.Q * s2.u + p.R * s2.v;
    u3 = Tp / (p.Q + p.R * k);
    v3 = k * u3;
}

}  // namespace

FlowState functions_MOC_GE_Sauer::flow_state(const KnownPoint& p, const UnitProcessContext& c)
{
    return known_state(p, c);
}

double NetPoint::mu() const { return std::asin(1.0 / Ma) * kRadToDeg; }

NetPoint functions_MOC_GE_Sauer::get_new_point(const KnownPoint& p1, const KnownPoint& p2, const UnitProcessContext& c)
{
    return two_point<Variant::Interior>(p1, p2, c);
}

NetPoint functions_MOC_GE_Sauer::get_new_point_one_after_xAxis(const KnownPoint& p1, const KnownPoint& p2,
                                                               const UnitProcessContext& c)
{
    return two_point<Variant::AfterAxis>(p1, p2, c);
}

NetPoint functions_MOC_GE_Sauer::get_new_point_one_before_lc(const KnownPoint& p1, const KnownPoint& p2,
                                                             const UnitProcessContext& c)
{
    return two_point<Variant::BeforeLastCharacteristic>(p1, p2, c);
}

NetPoint functions_MOC_GE_Sauer::get_new_point_xAxis(const KnownPoint& p1, const UnitProcessContext& c)
{
    // The new point lies on the axis: y3 = 0, v3 = 0, and only the C- side of point 1 acts.
    const State s1 = known_state(p1, c);
    Coeffs m = coeffs(s1, slope_minus(s1), s1.v, p1.y);
    auto step = [&](double& x3, double& u3) {
        x3 = p1.x - p1.y / m.lambda;
        const double Tm = m.S * (x3 - p1.x) + m.Q * s1.u + m.R * s1.v;
        u3 = Tm / m.Q;
    };
    double x3, u3;
    step(x3, u3);
    double u_prev = u3;
    for (int i = 0; i <= c.loop_numb - 2; ++i) {
        const State sm = averaged_state(0.5 * (s1.u + u3), 0.5 * s1.v, c);
        m = coeffs(sm, slope_minus(sm), sm.v, 0.5 * p1.y);
        step(x3, u3);
        if (i >= 1 && settled(u3, u_prev, c.tolerance)) break;
        u_prev = u3;
    }
    NetPoint out = result(x3, 0.0, u3, 0.0, c);
    out.theta = 0.0;
    out.state.u = out.V;  // axial flow: u = V cos 0
    return out;
}

namespace {

// Wall point where the C+ characteristic of known point 2 meets a wall. `meet(xp, yp, lambda,
// x3, y3)` puts (x3, y3) where the line through (xp, yp) with slope lambda first meets the wall
// downstream and returns the wall slope there. The predictor takes the line through point 2;
// each corrector pass takes the averaged state and, as the line's point, the averaged position,
// which keeps the wall point second-order accurate. The passes stop on u, v and y.
template <class Meet>
NetPoint wall_point(const KnownPoint& p2, const Meet& meet, const UnitProcessContext& c)
{
    const State s2 = known_state(p2, c);
    Coeffs p = coeffs(s2, slope_plus(s2), s2.v, p2.y);
    double x3, y3, u3, v3;
    double k = meet(p2.x, p2.y, p.lambda, x3, y3);
    wall_velocity(p, x3, p2, s2, k, u3, v3);

    double u_prev = u3, v_prev = v3, y_prev = y3;
    for (int i = 0; i <= c.loop_numb - 2; ++i) {
        const double y_avg = 0.5 * (p2.y + y3);
        const State sp = averaged_state(0.5 * (s2.u + u3), 0.5 * (s2.v + v3), c);
        p = coeffs(sp, slope_plus(sp), sp.v, y_avg);
        k = meet(0.5 * (p2.x + x3), y_avg, p.lambda, x3, y3);
        wall_velocity(p, x3, p2, s2, k, u3, v3);
        if (i >= 1 && settled(u3, u_prev, c.tolerance) && settled(v3, v_prev, c.tolerance) &&
            settled(y3, y_prev, c.tolerance))
            break;
        u_prev = u3;
        v_prev = v3;
        y_prev = y3;
    }
    return result(x3, y3, u3, v3, c);
}

}  // namespace

ArcWallPoint functions_MOC_GE_Sauer::get_fixed_circ_arc_wallpoint(const KnownPoint& p2, double r_t, double R_c,
                                                                  const UnitProcessContext& c)
{
    // A known point without value: the net did not reach the arc at this resolution.
    const bool resolution_flag = std::isnan(p2.x) && std::isnan(p2.y);

    // Crossing of the line with the lower side of the circle of radius R_c about
    // (0, r_t + R_c): the root of smaller x; the wall slope there.
    auto on_arc = [&](double xp, double yp, double lambda, double& x3, double& y3) {
        const double cc = yp - lambda * xp - r_t - R_c;
        const double s = std::sqrt(R_c * R_c * (1.0 + lambda * lambda) - cc * cc);
        x3 = (-lambda * cc - s) / (1.0 + lambda * lambda);
        y3 = yp + lambda * (x3 - xp);
        return x3 / std::sqrt(R_c * R_c - x3 * x3);
    };
    return {wall_point(p2, on_arc, c), resolution_flag};
}

NetPoint functions_MOC_GE_Sauer::get_fixed_parabola_wallpoint(const KnownPoint& p2, Point2 N, Point2 Q, Point2 E,
                                                              const UnitProcessContext& c)
{
    // B(s) = A s^2 + B s + N with A = N - 2Q + E, B = 2 (Q - N). The line through (xp, yp)
    // with slope lambda meets it where
    //   (A.y - lambda A.x) s^2 + (B.y - lambda B.x) s + (N.y - yp - lambda (N.x - xp)) = 0;
    // x grows with s on the wall, so the first crossing downstream is the smallest root on
    // that branch with x(s) >= xp. Roots beyond s = 1 lie on the parabola's continuation past the exit.
    const Point2 A{N.x - 2 * Q.x + E.x, N.y - 2 * Q.y + E.y}, B{2 * (Q.x - N.x), 2 * (Q.y - N.y)};
    auto on_parabola = [&](double xp, double yp, double lambda, double& x3, double& y3) {
        const double a = A.y - lambda * A.x, b = B.y - lambda * B.x, cc = N.y - yp - lambda * (N.x - xp);
        double roots[2];
        int count = 0;
        if (std::abs(a) <= 1e-14 * std::abs(b)) {
            roots[count++] = -cc / b;
        } else {
            const double disc = b * b - 4 * a * cc;
            if (disc >= 0) {
                // Numerically stable pair of roots.
                const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
                roots[count++] = q / a;
                if (q != 0) roots[count++] = cc / q;
            }
        }
        double s = std::nan("");
        for (int i = 0; i < count; ++i) {
            // Only the branch on which x grows with s is the wall (and its continuation).
            const double xs = A.x * roots[i] * roots[i] + B.x * roots[i] + N.x;
            const bool downstream_branch = 2 * A.x * roots[i] + B.x > 0;
            if (downstream_branch && xs >= xp - 1e-9 * std::abs(xp) && !(roots[i] >= s)) s = roots[i];
        }
        x3 = A.x * s * s + B.x * s + N.x;
        y3 = A.y * s * s + B.y * s + N.y;
        return (2 * A.y * s + B.y) / (2 * A.x * s + B.x);
    };
    return wall_point(p2, on_parabola, c);
}

NetPoint functions_MOC_GE_Sauer::get_fixed_segment_wallpoint(const KnownPoint& p2, double x_w1, double y_w1,
                                                             double x_w2, double y_w2, const UnitProcessContext& c)
{
    // Crossing with the line through the segment (also outside it).
    const double m = (y_w2 - y_w1) / (x_w2 - x_w1);
    auto on_line = [&](double xp, double yp, double lambda, double& x3, double& y3) {
        x3 = (yp - lambda * xp + m * x_w1 - y_w1) / (m - lambda);
        y3 = lambda * x3 + yp - lambda * xp;
        return m;
    };
    return wall_point(p2, on_line, c);
}

}  // namespace vantorel
