#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "moc/functions_moc.h"
#include "test_support.h"

namespace vantorel {
namespace {

using F = functions_MOC_GE_Sauer;
using test::close;
using test::FreshStore;

constexpr double kT0 = 3573.0, kR = 461.52, kGamma = 1.2;
constexpr double kDeg = std::numbers::pi / 180.0;

UnitProcessContext ctx(int loop_numb = 10, double tol = 1e-5) { return {kT0, kR, kGamma, loop_numb, tol}; }

// A point with its Mach angle, as the reference calculations give it.
struct Expected {
    double x, y, Ma, mu, theta, V;
};

// The interior-point family written out directly with trigonometry (theta = atan(v/u),
// mu = asin(a/V), lambda = tan(theta +- mu)): an independent transcription that the
// production code, which forms the slopes algebraically, must match to rounding.
enum class Src { Own, PlusFromMinus, MinusFromPlus };
Expected direct_two_point(KnownPoint p1, KnownPoint p2, int loop_numb, double tol, Src src)
{
    const double a0sq = kGamma * kR * kT0, g = (kGamma - 1) / 2;
    struct S {
        double u, v, a, th, mu;
    };
    auto known = [&](KnownPoint p) {
        const double th = p.theta * kDeg, mu = std::asin(1 / p.Ma);
        const double V = std::sqrt(a0sq / (std::sin(mu) * std::sin(mu) + g));
        return S{V * std::cos(th), V * std::sin(th), V * std::sin(mu), th, mu};
    };
    auto avg = [&](double u, double v) {
        const double V = std::hypot(u, v), a = std::sqrt(a0sq - g * V * V);
        return S{u, v, a, std::atan(v / u), std::asin(a / V)};
    };
    const S s1 = known(p1), s2 = known(p2);
    double x3, y3, u3, v3;
    auto step = [&](S m, double ym, S p, double yp) {
        const double lm = std::tan(m.th - m.mu), lp = std::tan(p.th + p.mu);
        const double Qm = m.u * m.u - m.a * m.a, Rm = 2 * m.u * m.v - Qm * lm;
        const double Qp = p.u * p.u - p.a * p.a, Rp = 2 * p.u * p.v - Qp * lp;
        const double Sm = m.a * m.a * (src == Src::MinusFromPlus ? p.v / yp : m.v / ym);
        const double Sp = p.a * p.a * (src == Src::PlusFromMinus ? m.v / ym : p.v / yp);
        x3 = (p1.y - p2.y + lp * p2.x - lm * p1.x) / (lp - lm);
        y3 = p1.y + lm * (x3 - p1.x);
        const double Tm = Sm * (x3 - p1.x) + Qm * s1.u + Rm * s1.v;
        const double Tp = Sp * (x3 - p2.x) + Qp * s2.u + Rp * s2.v;
        u3 = (Tp * Rm - Tm * Rp) / (Qp * Rm - Qm * Rp);
        v3 = (Qp * Tm - Qm * Tp) / (Qp * Rm - Qm * Rp);
    };
    step(s1, p1.y, s2, p2.y);
    double uo = u3, vo = v3, yo = y3;
    for (int i = 0; i < loop_numb - 1; ++i) {
        step(avg((s1.u + u3) / 2, (s1.v + v3) / 2), (p1.y + y3) / 2, avg((s2.u + u3) / 2, (s2.v + v3) / 2),
             (p2.y + y3) / 2);
        if (i >= 1 && (u3 - uo) / uo <= tol && (y3 - yo) / yo <= tol &&
            (src != Src::MinusFromPlus || (v3 - vo) / vo <= tol))
            break;
        uo = u3, vo = v3, yo = y3;
    }
    const double V = std::hypot(u3, v3), a = std::sqrt(a0sq - g * V * V), M = V / a;
    return {x3, y3, M, std::asin(1 / M) / kDeg, std::atan2(v3, u3) / kDeg, V};  // signed angle here
}

testing::AssertionResult same_point(const NetPoint& a, const Expected& b, double rtol)
{
    const double av[] = {a.x, a.y, a.Ma, a.mu(), a.theta, a.V}, bv[] = {b.x, b.y, b.Ma, b.mu, b.theta, b.V};
    const char* names[] = {"x", "y", "Ma", "mu", "theta", "V"};
    for (int i = 0; i < 6; ++i) {
        // theta comes from acos(u/V): near 0 a rounding of u/V by 1e-16 moves it by
        // sqrt(2e-16) rad, about 1e-6 degrees.
        auto r = close(av[i], bv[i], rtol, i == 4 ? 1e-6 : 1e-11);
        if (!r) return r << " in " << names[i];
    }
    return testing::AssertionSuccess();
}

TEST(UnitProcess, InteriorPointAgainstHandCalculation)
{
    // Reference values from a separate step-by-step evaluation of the predictor-corrector
    // in Python's math module (double precision), for loop_numb 1 (predictor only),
    // 2 (one untested pass) and the default 10.
    const KnownPoint p1{10.0, 200.0, 1.3, 5.0}, p2{12.0, 150.0, 1.35, 4.0};
    const struct {
        int loop_numb;
        Expected expected;
    } rows[] = {
        {1,
         {33.03908419640333, 176.7306780869632, 1.3627994336883158, 47.20453935347437, 3.7459175409126004,
          1760.5276793781536}},
        {2,
         {33.55992524457334, 176.9789426931908, 1.3587593183114175, 47.38886385013093, 3.6831148623514305,
          1756.1229011890614}},
        {10,
         {33.48635262480496, 176.94655445175425, 1.3586710302920821, 47.39291131751084, 3.68570714275907,
          1756.0265758169267}},
    };
    for (const auto& r : rows)
        EXPECT_TRUE(same_point(F::get_new_point(p1, p2, ctx(r.loop_numb)), r.expected, 1e-12)) << r.loop_numb;

    const KnownPoint q1{100.0, 50.0, 2.0, 10.0}, q2{110.0, 20.0, 2.1, 6.0};
    EXPECT_TRUE(same_point(F::get_new_point(q1, q2, ctx()),
                           {135.18336887819768, 36.936155013516085, 2.1991281544567367, 27.047284058584776,
                            6.373846162498201, 2539.7566766556756},
                           1e-12));
}

TEST(UnitProcess, AlgebraicSlopesMatchTheTrigonometricForm)
{
    const struct {
        KnownPoint p1, p2;
    } pairs[] = {
        {{0.0, 261.0, 1.1, 0.0}, {2.0, 254.0, 1.12, 0.5}},    {{40.0, 120.0, 1.8, 20.0}, {45.0, 90.0, 1.9, 15.0}},
        {{300.0, 900.0, 4.2, 8.0}, {310.0, 600.0, 4.5, 3.0}}, {{5.0, 30.0, 1.05, 1.0}, {6.0, 10.0, 1.06, 0.2}},
        {{100.0, 80.0, 3.0, 25.0}, {120.0, 40.0, 3.2, 12.0}},
    };
    for (const auto& c : pairs) {
        for (int loops : {1, 2, 3, 10}) {
            EXPECT_TRUE(same_point(F::get_new_point(c.p1, c.p2, ctx(loops)),
                                   direct_two_point(c.p1, c.p2, loops, 1e-5, Src::Own), 1e-11));
            EXPECT_TRUE(same_point(F::get_new_point_one_before_lc(c.p1, c.p2, ctx(loops)),
                                   direct_two_point(c.p1, c.p2, loops, 1e-5, Src::MinusFromPlus), 1e-11));
        }
    }
}

TEST(UnitProcess, StopTestIsSignedSoAnyDecreaseEndsThePasses)
{
    // In this case u3 falls by 0.26 % (and y3 by 0.27 %) from the first to the second pass:
    // far more than the tolerance, but a decrease, so the passes end there.
    const KnownPoint p1{6.718212205620061, 219.48674738744654, 2.5511717760555666, 7.65207077218265};
    const KnownPoint p2{6.67256307653947, 189.76473882406594, 2.3380266481732495, 23.661700534065396};
    const NetPoint two_passes = F::get_new_point(p1, p2, ctx(3));
    const NetPoint one_pass = F::get_new_point(p1, p2, ctx(2));
    const auto u = [](const NetPoint& p) { return p.V * std::cos(p.theta * kDeg); };
    EXPECT_LT((u(two_passes) - u(one_pass)) / u(one_pass), -1e-3);
    const NetPoint full = F::get_new_point(p1, p2, ctx(10));
    EXPECT_EQ(full.x, two_passes.x);
    EXPECT_EQ(full.V, two_passes.V);
}

TEST(UnitProcess, UniformParallelFlowStaysUniform)
{
    // Axial flow (v = 0) has no axisymmetric source term: the new point has the same state.
    for (auto variant : {&F::get_new_point, &F::get_new_point_one_before_lc}) {
        const NetPoint p = variant({0.0, 100.0, 2.0, 0.0}, {0.0, 50.0, 2.0, 0.0}, ctx());
        EXPECT_TRUE(close(p.Ma, 2.0, 1e-13));
        EXPECT_TRUE(close(p.theta, 0.0, 0.0, 1e-6));
        EXPECT_TRUE(close(p.mu(), 30.0, 1e-12));
        // Both characteristics are straight at +-30 degrees: they meet half-way.
        EXPECT_TRUE(close(p.y, 75.0, 1e-13));
        EXPECT_TRUE(close(p.x, 25.0 * std::sqrt(3.0), 1e-13));
    }
}

TEST(UnitProcess, NegativeFlowAngleComesBackAsItsMagnitude)
{
    const KnownPoint p1{0.0, 100.0, 2.0, -3.0}, p2{0.0, 60.0, 2.0, -2.0};
    const Expected ref = direct_two_point(p1, p2, 10, 1e-5, Src::Own);
    ASSERT_LT(ref.theta, 0.0);
    const NetPoint p = F::get_new_point(p1, p2, ctx());
    EXPECT_TRUE(close(p.theta, -ref.theta, 1e-10));
}

TEST(UnitProcess, NextToTheAxisStaysFiniteWhereTheInteriorPointDividesByZero)
{
    const KnownPoint p1{30.0, 20.0, 1.5, 8.0}, axis{35.0, 0.0, 1.55, 0.0};
    const NetPoint interior = F::get_new_point(p1, axis, ctx());
    EXPECT_FALSE(std::isfinite(interior.x) && std::isfinite(interior.Ma) && std::isfinite(interior.theta));

    const NetPoint p = F::get_new_point_one_after_xAxis(p1, axis, ctx());
    // Reference from the Python step-by-step evaluation with S+ = a+^2 v- / y-.
    EXPECT_TRUE(same_point(p,
                           {46.59080003348857, 9.495564658070007, 1.7508359898618053, 34.83085738768228,
                            3.723971629806576, 2154.696276301349},
                           1e-12));
}

TEST(UnitProcess, AxisPoint)
{
    const KnownPoint p1{10.0, 5.0, 1.4, 4.0};
    for (int loops : {1, 2, 10}) {
        const NetPoint p = F::get_new_point_xAxis(p1, ctx(loops));
        EXPECT_EQ(p.y, 0.0);
        EXPECT_EQ(p.theta, 0.0);
        EXPECT_GT(p.x, p1.x);
        EXPECT_GT(p.Ma, 1.0);
        EXPECT_TRUE(close(p.mu(), std::asin(1 / p.Ma) / kDeg, 1e-14));
    }
    // The predictor's axis crossing lies on the straight C- line of point 1.
    const double mu1 = std::asin(1 / 1.4);
    EXPECT_TRUE(close(F::get_new_point_xAxis(p1, ctx(1)).x, 10.0 - 5.0 / std::tan(4.0 * kDeg - mu1), 1e-13));
}

TEST(UnitProcess, ThroatArcWallPoint)
{
    const double r_t = 261.0, R_c = 391.5;
    const KnownPoint p2{20.0, 240.0, 1.15, 3.0};
    const ArcWallPoint w = F::get_fixed_circ_arc_wallpoint(p2, r_t, R_c, ctx());
    EXPECT_FALSE(w.resolution_flag);
    // On the lower side of the arc about (0, r_t + R_c), and tangent to it.
    EXPECT_TRUE(close(std::hypot(w.point.x, w.point.y - (r_t + R_c)), R_c, 1e-12));
    EXPECT_LT(w.point.y, r_t + R_c);
    const double wall_angle = std::atan(w.point.x / std::sqrt(R_c * R_c - w.point.x * w.point.x)) / kDeg;
    EXPECT_TRUE(close(w.point.theta, wall_angle, 1e-10));
    EXPECT_GT(w.point.x, p2.x);

    const double nan = std::nan("");
    const ArcWallPoint lost = F::get_fixed_circ_arc_wallpoint({nan, nan, nan, nan}, r_t, R_c, ctx());
    EXPECT_TRUE(lost.resolution_flag);
    EXPECT_TRUE(std::isnan(lost.point.x));
}

TEST(UnitProcess, ParabolaAndSegmentWallPointsLieOnTheWallAndFollowIt)
{
    // Parabola as the Bezier curve N, Q, E: from N = (100, 300) at 30 degrees to E = (1000, 600)
    // at 8 degrees; Q is where the two tangents cross.
    const Point2 N{100.0, 300.0}, E{1000.0, 600.0};
    const double m1 = std::tan(30.0 * kDeg), m2 = std::tan(8.0 * kDeg);
    const double qx = (E.y - N.y + m1 * N.x - m2 * E.x) / (m1 - m2);
    const Point2 Q{qx, N.y + m1 * (qx - N.x)};
    const KnownPoint p2{150.0, 250.0, 2.0, 20.0};
    const NetPoint w = F::get_fixed_parabola_wallpoint(p2, N, Q, E, ctx());
    // Parameter of the wall point from x (x(s) is quadratic), then the curve's point and slope.
    const double ax = N.x - 2 * Q.x + E.x, bx = 2 * (Q.x - N.x);
    const double s_w = (-bx + std::sqrt(bx * bx - 4 * ax * (N.x - w.x))) / (2 * ax);
    const double y_on_wall = (1 - s_w) * (1 - s_w) * N.y + 2 * s_w * (1 - s_w) * Q.y + s_w * s_w * E.y;
    const double slope_at =
        ((1 - s_w) * (Q.y - N.y) + s_w * (E.y - Q.y)) / ((1 - s_w) * (Q.x - N.x) + s_w * (E.x - Q.x));
    EXPECT_TRUE(close(w.y, y_on_wall, 1e-12));
    EXPECT_TRUE(close(std::tan(w.theta * kDeg), slope_at, 1e-10));
    EXPECT_GT(w.x, N.x);
    EXPECT_LT(w.x, E.x);

    const NetPoint s = F::get_fixed_segment_wallpoint(p2, 100.0, 300.0, 400.0, 350.0, ctx());
    EXPECT_TRUE(close(s.y, 300.0 + (s.x - 100.0) * 50.0 / 300.0, 1e-12));
    EXPECT_TRUE(close(std::tan(s.theta * kDeg), 50.0 / 300.0, 1e-10));
}

TEST(UnitProcess, CarriedStateEqualsTheStateFromMachAndAngle)
{
    // A computed point passes its velocity state on; deriving it again from the stored Mach
    // number and flow angle must give the same next point to rounding, also for a point whose
    // radial velocity was negative (its angle is stored as the magnitude).
    const NetPoint a = F::get_new_point({10.0, 200.0, 1.3, 5.0}, {12.0, 150.0, 1.35, 4.0}, ctx());
    const NetPoint b = F::get_new_point({0.0, 100.0, 2.0, -3.0}, {0.0, 60.0, 2.0, -2.0}, ctx());
    const NetPoint axis = F::get_new_point_xAxis({10.0, 5.0, 1.4, 4.0}, ctx());
    for (const NetPoint* p : {&a, &b, &axis}) {
        const KnownPoint carried = p->known();
        const KnownPoint derived{p->x, p->y, p->Ma, p->theta};
        const KnownPoint partner{p->x - 5.0, p->y + 40.0, p->Ma * 0.98, p->theta + 2.0};
        using TwoPoint = NetPoint (*)(const KnownPoint&, const KnownPoint&, const UnitProcessContext&);
        const TwoPoint next = p->y == 0.0 ? TwoPoint{&F::get_new_point_one_after_xAxis} : TwoPoint{&F::get_new_point};
        const NetPoint q1 = next(partner, carried, ctx());
        const NetPoint q2 = next(partner, derived, ctx());
        ASSERT_TRUE(std::isfinite(q2.x) && std::isfinite(q2.Ma));
        EXPECT_TRUE(same_point(q1, {q2.x, q2.y, q2.Ma, q2.mu(), q2.theta, q2.V}, 1e-12));
        const FlowState s = F::flow_state(derived, ctx());
        EXPECT_TRUE(close(carried.state.u, s.u, 1e-13));
        EXPECT_TRUE(close(carried.state.v, s.v, 1e-10, 1e-9));
        EXPECT_TRUE(close(carried.state.a, s.a, 1e-13));
        EXPECT_TRUE(close(carried.state.w, s.w, 1e-13));
    }
}

TEST(UnitProcessContext, TakesTheDesignsGasAndIterationControl)
{
    NozzleDesign d;
    d.gas = {kGamma, kR, kT0, 2e7};
    d.grid.loop_numb = 7;
    d.grid.tolerance = 1e-6;
    const UnitProcessContext c = UnitProcessContext::of(d);
    EXPECT_EQ(c.T0, kT0);
    EXPECT_EQ(c.R, kR);
    EXPECT_EQ(c.gamma, kGamma);
    EXPECT_EQ(c.loop_numb, 7);
    EXPECT_EQ(c.tolerance, 1e-6);
    const KnownPoint p1{10.0, 200.0, 1.3, 5.0}, p2{12.0, 150.0, 1.35, 4.0};
    EXPECT_NE(F::get_new_point(p1, p2, ctx(1)).x, F::get_new_point(p1, p2, ctx(10)).x);
}

}  // namespace
}  // namespace vantorel
