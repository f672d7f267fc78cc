#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "contours/profile.h"
#include "contours/tic.h"
#include "core/errors.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::FreshStore;
using test::throws_with;

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kRt = 261.0;

// The sections the geometry is checked on: the defaults of the store (2, 1.5 and 1 times the
// throat radius), a steep short one, a shallow one with large arcs, one whose cone is nearly
// gone.
const ConvergentSection kSections[] = {
    {.chamber_radius = 2 * kRt, .half_angle_deg = 30, .throat_arc_radius = 1.5 * kRt, .chamber_arc_radius = kRt},
    {.chamber_radius = 400, .half_angle_deg = 60, .throat_arc_radius = 50, .chamber_arc_radius = 20},
    {.chamber_radius = 900, .half_angle_deg = 15, .throat_arc_radius = 2000, .chamber_arc_radius = 3000},
    // The arcs alone drop (100 + 100)(1 - cos 45°) = 58.58 mm; the cone drops the last 0.01 mm.
    {.chamber_radius = kRt + 58.5786437626905 + 0.01,
     .half_angle_deg = 45,
     .throat_arc_radius = 100,
     .chamber_arc_radius = 100},
};

// Direction of travel (downstream) of a circle's tangent at p, for a wall that turns clockwise
// (towards the axis) about a centre below it and anticlockwise about a centre above it.
double tangent_angle(ProfilePoint centre, ProfilePoint p)
{
    const double radial = std::atan2(p.y - centre.y, p.x - centre.x);
    return centre.y < p.y ? radial - std::numbers::pi / 2 : radial + std::numbers::pi / 2;
}

double chord_angle(ProfilePoint a, ProfilePoint b) { return std::atan2(b.y - a.y, b.x - a.x); }

TEST(ConvergentSection, PiecesAreTangentAtEveryJoint)
{
    for (const ConvergentSection& s : kSections) {
        const ConvergentJoints j = convergent_joints(s, kRt);
        const double a = -s.half_angle_deg * kDegree;
        EXPECT_EQ(j.chamber_start.y, s.chamber_radius);
        EXPECT_EQ(j.throat.x, 0.0);
        EXPECT_EQ(j.throat.y, kRt);
        const double cone = chord_angle(j.cone_start, j.cone_end);
        const struct {
            double before, after;
        } joints[] = {
            {0.0, tangent_angle(j.chamber_arc_centre, j.chamber_start)},  // chamber -> arc
            {tangent_angle(j.chamber_arc_centre, j.cone_start), cone},    // arc -> cone
            {cone, tangent_angle(j.throat_arc_centre, j.cone_end)},       // cone -> arc
            {tangent_angle(j.throat_arc_centre, j.throat), 0.0},          // arc -> throat
        };
        for (const auto& joint : joints) EXPECT_LE(std::abs(joint.after - joint.before), 1e-9) << s.chamber_radius;
        EXPECT_LE(std::abs(cone - a), 1e-9);
        // The arcs are the radii asked for, measured from the centres to the joints.
        EXPECT_TRUE(
            test::close(std::hypot(j.cone_start.x - j.chamber_arc_centre.x, j.cone_start.y - j.chamber_arc_centre.y),
                        s.chamber_arc_radius, 1e-12));
        EXPECT_TRUE(test::close(j.throat_arc_centre.y - j.throat.y, s.throat_arc_radius, 1e-12));
    }
}

TEST(ConvergentSection, SampledWallFollowsTheArcsAndFallsTowardsTheThroat)
{
    for (const double tolerance : {0.5, 0.01}) {
        for (const ConvergentSection& s : kSections) {
            const ConvergentJoints j = convergent_joints(s, kRt);
            const Profile p = convergent_wall(s, kRt, tolerance);
            ASSERT_EQ(p.x.size(), p.y.size());
            ASSERT_GE(p.x.size(), 4u);
            EXPECT_EQ(p.x.front(), j.chamber_start.x);
            EXPECT_EQ(p.y.front(), s.chamber_radius);
            EXPECT_EQ(p.x.back(), 0.0);
            EXPECT_EQ(p.y.back(), kRt);
            int on_chamber_arc = 0, on_throat_arc = 0;
            double widest_sagitta = 0;
            for (std::size_t i = 0; i < p.x.size(); ++i) {
                if (i > 0) {
                    EXPECT_GT(p.x[i], p.x[i - 1]) << i;
                    EXPECT_LE(p.y[i], p.y[i - 1]) << i;
                }
                // Every point lies on the arc of its side of the cone, at the radius asked for.
                const bool chamber_side = p.x[i] <= j.cone_start.x;
                const ProfilePoint c = chamber_side ? j.chamber_arc_centre : j.throat_arc_centre;
                const double R = chamber_side ? s.chamber_arc_radius : s.throat_arc_radius;
                if (chamber_side || p.x[i] >= j.cone_end.x) {
                    (chamber_side ? on_chamber_arc : on_throat_arc) += 1;
                    EXPECT_TRUE(test::close(std::hypot(p.x[i] - c.x, p.y[i] - c.y), R, 1e-12)) << i;
                }
                // A chord of an arc strays from it by its sagitta, which the tolerance bounds.
                if (i > 0 && (p.x[i] <= j.cone_start.x || p.x[i - 1] >= j.cone_end.x)) {
                    const double half_chord = 0.5 * std::hypot(p.x[i] - p.x[i - 1], p.y[i] - p.y[i - 1]);
                    widest_sagitta = std::max(widest_sagitta, R - std::sqrt(R * R - half_chord * half_chord));
                }
            }
            EXPECT_GE(on_chamber_arc, 2);
            EXPECT_GE(on_throat_arc, 2);
            EXPECT_LE(widest_sagitta, tolerance * (1 + 1e-9));
        }
    }
}

// The designed wall starts with its own throat arc, centred straight above the throat: the two
// sides meet with horizontal tangents, so the chords at the throat bend only as much as the
// chords of a finely sampled arc do.
TEST_F(FreshStore, CompleteProfileJoinsTheDesignedWallAtTheThroat)
{
    const NozzleDesign d = test::stored_design();
    const TicContour tic = compute_tic(d, d.exit_Mach(), std::nullopt);
    const Sequence& wx = tic.wall.x;
    const Sequence& wy = tic.wall.y;
    ASSERT_EQ(wx.front(), 0.0);
    const ConvergentSection s = kSections[0];
    const Profile p = complete_profile(s, wx, wy, 0.01);
    const Profile convergent = convergent_wall(s, d.throat.radius, 0.01);
    ASSERT_EQ(p.x.size(), convergent.x.size() + wx.size() - 1);
    const std::size_t throat = convergent.x.size() - 1;
    EXPECT_EQ(p.x[throat], 0.0);
    EXPECT_EQ(p.y[throat], d.throat.radius);
    for (std::size_t i = 1; i < p.x.size(); ++i) ASSERT_GT(p.x[i], p.x[i - 1]) << i;
    for (std::size_t i = 0; i < wx.size(); ++i) {
        EXPECT_EQ(p.x[throat + i], wx[i]);
        EXPECT_EQ(p.y[throat + i], wy[i]);
    }
    // Each chord next to the throat leaves it within half its own arc step of the horizontal.
    const double before = chord_angle({p.x[throat - 1], p.y[throat - 1]}, {p.x[throat], p.y[throat]});
    const double after = chord_angle({p.x[throat], p.y[throat]}, {p.x[throat + 1], p.y[throat + 1]});
    EXPECT_LT(before, 0.0);
    EXPECT_GT(after, 0.0);
    const double convergent_step = 2 * std::acos(1 - 0.01 / s.throat_arc_radius);
    EXPECT_LE(-before, 0.5 * convergent_step * (1 + 1e-9));
    const double wall_step = 2 * std::asin(0.5 * std::hypot(wx[1], wy[1] - wy[0]) / d.throat.arc_radius);
    EXPECT_LE(after, 0.5 * wall_step * (1 + 1e-6));
}

TEST(ConvergentSection, RefusesGeometryThatCannotClose)
{
    const ConvergentSection ok = kSections[0];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The arcs alone drop 652.5 (1 - cos 30°) = 87.42 mm: the chamber must be wider than 348.42.
    const double closing = kRt + 652.5 * (1 - std::cos(30 * kDegree));
    auto with = [&](auto change) {
        ConvergentSection s = ok;
        change(s);
        return s;
    };
    const struct {
        ConvergentSection section;
        double throat_radius;
        const char* fragment;
    } cases[] = {
        {with([&](auto& s) { s.chamber_radius = closing; }), kRt, "chamber radius = 348.4"},
        {with([&](auto& s) { s.chamber_radius = kRt; }), kRt, "must exceed the throat radius plus the drop"},
        {with([&](auto& s) { s.chamber_radius = 100; }), kRt, "chamber radius = 100"},
        {with([&](auto& s) { s.chamber_radius = -5; }), kRt, "chamber radius = -5 mm, it must be a positive"},
        {with([&](auto& s) { s.chamber_radius = inf; }), kRt, "chamber radius"},
        {with([&](auto& s) { s.half_angle_deg = 0; }), kRt, "half angle = 0°"},
        {with([&](auto& s) { s.half_angle_deg = 90; }), kRt, "half angle = 90°"},
        {with([&](auto& s) { s.half_angle_deg = -30; }), kRt, "half angle = -30°"},
        {with([&](auto& s) { s.half_angle_deg = nan; }), kRt, "half angle"},
        {with([&](auto& s) { s.throat_arc_radius = 0; }), kRt, "throat arc radius = 0 mm"},
        {with([&](auto& s) { s.chamber_arc_radius = -1; }), kRt, "chamber arc radius = -1 mm"},
        {with([&](auto& s) { s.chamber_arc_radius = nan; }), kRt, "chamber arc radius"},
        {ok, 0.0, "throat radius = 0 mm"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(throws_with<CalculationError>([&] { convergent_joints(c.section, c.throat_radius); }, c.fragment))
            << c.fragment;
        EXPECT_TRUE(
            throws_with<CalculationError>([&] { convergent_wall(c.section, c.throat_radius, 0.01); }, c.fragment));
    }
    // Just wide enough: a cone of 1 µm drop.
    EXPECT_NO_THROW(convergent_joints(with([&](auto& s) { s.chamber_radius = closing + 1e-3; }), kRt));
    EXPECT_TRUE(throws_with<CalculationError>([&] { convergent_wall(ok, kRt, 0.0); }, "chord tolerance = 0 mm"));
    EXPECT_TRUE(throws_with<CalculationError>([&] { convergent_wall(ok, kRt, nan); }, "chord tolerance"));
}

TEST(ConvergentSection, RefusesADesignedWallThatDoesNotStartAtTheThroat)
{
    const ConvergentSection s = kSections[0];
    const struct {
        std::vector<double> x, y;
        const char* fragment;
    } cases[] = {
        {{}, {}, "needs a designed wall"},
        {{0, 1}, {kRt}, "got 2 x and 1 y"},
        {{5, 10}, {kRt, kRt + 1}, "start at the throat (x = 0), not at x = 5"},
        {{0, 10, 10}, {kRt, 262, 263}, "point 2 at x = 10 mm follows x = 10"},
        {{0, 10, 20}, {kRt, std::numeric_limits<double>::quiet_NaN(), 263}, "point 1"},
        {{0, 10}, {-1, 262}, "throat radius = -1 mm"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(throws_with<CalculationError>([&] { complete_profile(s, c.x, c.y); }, c.fragment)) << c.fragment;
}

// The store's keys: off by default; zeros follow the throat radius; a value outside its row's
// range is refused by key.
TEST_F(FreshStore, ConvergentSectionFromTheStore)
{
    Parameters& store = parameters();
    EXPECT_EQ(convergent_section_from_store(store, kRt), std::nullopt);
    store.set("convergent_section", true);
    std::optional<ConvergentSection> s = convergent_section_from_store(store, 100.0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->chamber_radius, 200.0);
    EXPECT_EQ(s->half_angle_deg, 30.0);
    EXPECT_EQ(s->throat_arc_radius, 150.0);
    EXPECT_EQ(s->chamber_arc_radius, 100.0);
    EXPECT_NO_THROW(convergent_joints(*s, 100.0));  // the defaults close

    store.set("chamber_radius", 500.0);
    store.set("convergent_half_angle_deg", 45);
    store.set("convergent_throat_arc_radius", 80.0);
    store.set("chamber_arc_radius", 60.0);
    s = convergent_section_from_store(store, 100.0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->chamber_radius, 500.0);
    EXPECT_EQ(s->half_angle_deg, 45.0);
    EXPECT_EQ(s->throat_arc_radius, 80.0);
    EXPECT_EQ(s->chamber_arc_radius, 60.0);

    const struct {
        const char* key;
        Value value;
        const char* fragment;
    } refused[] = {
        {"chamber_radius", -1.0, "Invalid parameter chamber_radius = -1: the chamber radius must lie in"},
        {"convergent_half_angle_deg", 0.0, "Invalid parameter convergent_half_angle_deg = 0"},
        {"convergent_half_angle_deg", 90, "convergent_half_angle_deg = 90"},
        {"convergent_throat_arc_radius", 2e5, "convergent_throat_arc_radius = 200000"},
        {"chamber_arc_radius", -3.0, "chamber_arc_radius = -3"},
    };
    for (const auto& r : refused) {
        ScopedFreshParameters fresh;
        parameters().set("convergent_section", true);
        parameters().set(r.key, r.value);
        EXPECT_TRUE(
            throws_with<CalculationError>([&] { convergent_section_from_store(parameters(), 100.0); }, r.fragment))
            << r.key;
    }
}

}  // namespace
}  // namespace vantorel
