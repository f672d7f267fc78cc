// The wall and exit-plane flow of a contour run, checked against physics the extraction does not
// contain: the ideal contour's uniform exit jet, the isentropic wall pressure, and the mass
// flow that every plane of an isentropic nozzle carries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/entries.h"
#include "core/console.h"
#include "io/flow_profiles.h"
#include "performance/exit_plane.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::close;

class FlowProfiles : public test::FreshStore {
protected:
    ThreadConsoleRedirect quiet_{[](std::string_view) {}};
};

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The exit plane spans the nozzle from the axis to the lip, by increasing radius.
void expect_spans_the_exit(const ExitProfile& e, const Record& run)
{
    const Sequence& wall_x = run.sequence("contour_x");
    const Sequence& wall_y = run.sequence("contour_y");
    ASSERT_TRUE(e.missing.empty()) << e.missing;
    ASSERT_GE(e.r.size(), 3u);
    EXPECT_EQ(e.x_exit, wall_x.back());
    EXPECT_EQ(e.r.front(), 0.0);
    EXPECT_TRUE(close(e.r.back(), wall_y.back(), 1e-12));
    EXPECT_TRUE(std::is_sorted(e.r.begin(), e.r.end()));
    EXPECT_EQ(std::adjacent_find(e.r.begin(), e.r.end()), e.r.end());  // one state per radius
}

// Every cross-section of the isentropic flow carries the throat's mass flow. The exit-plane
// integral is second order in the spacing of the samples and the net itself is second order
// in 1/n_lines; at n_lines 40 the two agree to 0.1 % (0.35 % at n_lines 20), so 0.5 % is
// far below what a misplaced or misread sample would cost (a ring of the outer samples is
// several percent of the exit area).
void expect_throat_mass_flow(const ExitProfile& e, const NozzleDesign& d)
{
    const ExitPlane plane = integrate_exit_plane({e.r, e.Mach, e.theta_deg}, ExitGas::of(d));
    EXPECT_TRUE(close(plane.massflow, d.throat_massflow(), 5e-3));
}

// The ideal contour turns the flow into a uniform axial jet at the design Mach number: the
// exit plane lies behind the last characteristic, where the net holds M_e exactly (the kernel
// ends on the axis at M_e to 1e-10, the last characteristic is set to it). Along the wall the
// flow expands from the initial value line's Mach number (1.1, "about 1") to M_e at the lip,
// and the static pressure falls with it.
TEST_F(FlowProfiles, IdealContourExitIsUniformAndTheWallExpandsToTheDesignMachNumber)
{
    parameters().set("n_lines", 40);
    for (const double M_e : {4.75, 3.0}) {
        SCOPED_TRACE(M_e);
        parameters().set("Mach_exit", M_e);
        const NozzleDesign d = test::stored_design();
        const Record run = run_MoC(nullptr, std::nullopt, true);

        const ExitProfile e = exit_profile_of(run);
        expect_spans_the_exit(e, run);
        for (std::size_t i = 0; i < e.r.size(); ++i) {
            EXPECT_NEAR(e.Mach[i], M_e, 1e-9) << "r = " << e.r[i];
            EXPECT_NEAR(e.theta_deg[i], 0.0, 1e-9) << "r = " << e.r[i];
        }
        expect_throat_mass_flow(e, d);

        const WallDistributions w = wall_distributions_of(run, d.gas);
        ASSERT_TRUE(w.missing.empty()) << w.missing;
        ASSERT_EQ(w.x, run.sequence("contour_x"));
        EXPECT_EQ(w.Mach.front(), d.grid.Mach_IVL);
        EXPECT_NEAR(w.Mach.back(), M_e, 1e-9);
        for (std::size_t i = 1; i < w.Mach.size(); ++i) {
            EXPECT_GE(w.Mach[i], w.Mach[i - 1]) << "at x = " << w.x[i];
            EXPECT_LT(w.pressure[i], w.pressure[i - 1]) << "at x = " << w.x[i];
        }
        // p = p0 (1 + (g-1)/2 M^2)^(-g/(g-1)), written out here: 20.6 MPa and gamma 1.2 unless changed.
        const double g = parameters().get_real("gamma"), p0 = parameters().get_real("CC_P");
        for (std::size_t i : {std::size_t{0}, w.Mach.size() / 2, w.Mach.size() - 1})
            EXPECT_TRUE(close(w.pressure[i],
                              p0 * std::pow(1.0 + (g - 1.0) / 2.0 * w.Mach[i] * w.Mach[i], -g / (g - 1.0)), 1e-12));
        EXPECT_TRUE(w.cut_off_x.empty());
    }
}

// The TIC's exit plane crosses the ideal net: cut inside the kernel (20 % of the ideal length)
// or in the turning region (60 %), where the axis part lies in the uniform core. At the lip
// the flow has not finished expanding (below M_e) and follows the wall: its angle lies within
// the turn of the wall's last two chords of the last chord's direction (a chord's angle is
// that of the wall about halfway along it, and the wall turns steadily toward the lip).
TEST_F(FlowProfiles, TruncatedContourExitFromTheNet)
{
    parameters().set("n_lines", 40);
    const double M_e = test::stored_design().exit_Mach();
    for (const double percent : {20.0, 60.0}) {
        SCOPED_TRACE(percent);
        parameters().set("max_length_percent", percent);
        const NozzleDesign d = test::stored_design();
        const Record run = run_TIC(nullptr, std::nullopt, std::nullopt, true);
        const ExitProfile e = exit_profile_of(run);
        expect_spans_the_exit(e, run);
        expect_throat_mass_flow(e, d);

        EXPECT_LT(e.Mach.back(), M_e - 0.1);
        const Sequence& x = run.sequence("contour_x");
        const Sequence& y = run.sequence("contour_y");
        const std::size_t m = x.size();
        const double last_chord = degrees(std::atan2(y[m - 1] - y[m - 2], x[m - 1] - x[m - 2]));
        const double chord_before = degrees(std::atan2(y[m - 2] - y[m - 3], x[m - 2] - x[m - 3]));
        const double turn = std::abs(chord_before - last_chord);
        EXPECT_NEAR(e.theta_deg.back(), last_chord, turn + 0.05);
        // Axial on the axis, the flow fans out toward the wall: its angle grows with the radius.
        EXPECT_EQ(e.theta_deg.front(), 0.0);
        for (std::size_t k = 1; k < e.r.size(); ++k) EXPECT_GE(e.theta_deg[k], e.theta_deg[k - 1]) << "r = " << e.r[k];

        // Along the kept wall and the cut-off rest the wall Mach number rises to the ideal lip's.
        const WallDistributions w = wall_distributions_of(run, d.gas);
        ASSERT_TRUE(w.missing.empty()) << w.missing;
        ASSERT_FALSE(w.cut_off_x.empty());
        EXPECT_EQ(w.cut_off_x.front(), w.x.back());
        EXPECT_NEAR(w.cut_off_Mach.back(), M_e, 1e-9);
        EXPECT_EQ(w.cut_off_pressure.size(), w.cut_off_x.size());
    }
}

// The TOP flow field gives its own exit-plane crossings; they carry the throat's mass flow too.
TEST_F(FlowProfiles, ParabolaExitFromItsFlowField)
{
    parameters().set("n_lines", 40);
    const NozzleDesign d = test::stored_design();
    const Record run = run_TOP_flow(nullptr, true, {});
    const ExitProfile e = exit_profile_of(run);
    ASSERT_TRUE(e.missing.empty()) << e.missing;
    EXPECT_EQ(e.x_exit, run.sequence("contour_x").back());
    EXPECT_EQ(e.r, run.sequence("exit_y"));
    EXPECT_EQ(e.Mach, run.sequence("exit_Ma"));
    EXPECT_EQ(e.theta_deg, run.sequence("exit_theta"));
    expect_throat_mass_flow(e, d);
    // Along the wall: the flow field's values, without the placeholder of its throat point.
    const WallDistributions w = wall_distributions_of(run, d.gas);
    ASSERT_TRUE(w.missing.empty()) << w.missing;
    const Sequence& Mach_wall = run.sequence("Mach_wall");
    ASSERT_EQ(Mach_wall.front(), 0.0);
    EXPECT_EQ(w.Mach, Sequence(Mach_wall.begin() + 1, Mach_wall.end()));
    EXPECT_EQ(w.x, Sequence(run.sequence("contour_x").begin() + 1, run.sequence("contour_x").end()));
}

// Results without such a flow say why, in words the user can act on.
TEST_F(FlowProfiles, ResultsWithoutAFlowSayWhy)
{
    parameters().set("n_lines", 20);
    Record truncated_net = run_MoC(nullptr, std::nullopt, true);
    for (const char* name : {"x", "y", "Ma", "theta"}) truncated_net.sequence(name).pop_back();
    const struct {
        const char* what;
        Record run;
        const char* wall_reason;  // empty: the wall has its flow
        const char* exit_reason;
    } cases[] = {
        {"parabola alone", run_TOP(nullptr, {}, true), "Include flow field calculation",
         "Include flow field calculation"},
        {"displaced TIC wall", run_BL_displace_TIC(nullptr, true), "displaced by the boundary layer",
         "displaced by the boundary layer"},
        {"flow that broke down",
         Record{
             {"Error_no_exit_point", true}, {"Error_too_high_mach", true}, {"failure_reason", "Mach number too high."}},
         "Mach number too high.", "Mach number too high."},
        {"no result", Record{}, "holds no wall", "holds no wall"},
        {"net of another layout", truncated_net, "", "not laid out as the ideal contour's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WallDistributions w = wall_distributions_of(c.run, test::stored_design().gas);
        const ExitProfile e = exit_profile_of(c.run);
        EXPECT_NE(w.missing.find(c.wall_reason), std::string::npos) << w.missing;
        EXPECT_EQ(w.missing.empty(), std::string(c.wall_reason).empty());
        EXPECT_NE(e.missing.find(c.exit_reason), std::string::npos) << e.missing;
        EXPECT_TRUE(e.r.empty());
        if (!w.missing.empty()) {
            EXPECT_TRUE(w.Mach.empty() && w.pressure.empty());
        }
    }
}

}  // namespace
}  // namespace vantorel
