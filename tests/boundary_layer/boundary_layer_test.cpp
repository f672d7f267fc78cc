#include <gtest/gtest.h>

#include <cmath>

#include "app/entries.h"
#include "boundary_layer/boundary_layer.h"
#include "contours/top_flow.h"
#include "core/console.h"
#include "io/result_records.h"
#include "performance/blasius.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::close;
using test::FreshStore;
using BLF = Boundary_Layer_displacement_functions;

TEST(BoundaryLayerRelations, SutherlandReynoldsAndDisplacementThickness)
{
    // At the reference temperature Sutherland's law gives mu_0 itself.
    EXPECT_TRUE(close(BLF::get_kin_viscos(1.12e-5, 350.0, 1064.0, 350.0, 2.0), 0.56e-5, 1e-15));
    // Far above the Sutherland constant mu grows nearly as sqrt(T): hand value for T = 4 T_ref.
    const double mu4 = 1.12e-5 * (350.0 + 1064.0) / (1400.0 + 1064.0) * 8.0;
    EXPECT_TRUE(close(BLF::get_kin_viscos(1.12e-5, 350.0, 1064.0, 1400.0, 1.0), mu4, 1e-15));
    EXPECT_TRUE(close(BLF::get_Reynolds_numb(1000.0, 500.0, 1e-5), 5e7, 1e-15));  // 500 mm = 0.5 m
    EXPECT_TRUE(close(BLF::get_delta_star(400.0, 1e6), 1.72 * 400.0 / 1000.0, 1e-15));
    // The isentropic velocity at Mach 1 is the critical speed sqrt(2 g R T0 / (g + 1)).
    EXPECT_TRUE(
        close(BLF::get_Velocity_Mach(1.0, 3573.0, 461.52, 1.2), std::sqrt(2 * 1.2 * 461.52 * 3573.0 / 2.2), 1e-14));
}

// A straight wall at constant state: points along y = 100 mm at Mach 2, angle 0.
struct FlatWall {
    std::vector<double> x{0, 100, 200, 400}, y{100, 100, 100, 100}, M{2, 2, 2, 2}, theta{0, 0, 0, 0};
    Record displaced() const { return displaced_tic_record(displace_wall(test::stored_design(), x, y, M, theta)); }
};

TEST_F(FreshStore, DisplacementMovesEveryPointButTheThroatAlongTheNormal)
{
    const FlatWall w;
    const Record r = w.displaced();
    const Sequence& xd = r.sequence("contour_x");
    const Sequence& yd = r.sequence("contour_y");
    EXPECT_EQ(xd, w.x);  // angle 0: purely radial
    EXPECT_EQ(yd[0], 100.0);
    const double d1 = yd[1] - 100.0, d2 = yd[2] - 100.0, d4 = yd[3] - 100.0;
    EXPECT_GT(d1, 0.0);
    // At constant state delta* = 1.72 sqrt(s nu / (0.001 V)) grows with the root of the length.
    EXPECT_TRUE(close(d2 / d1, std::sqrt(2.0), 1e-12));
    EXPECT_TRUE(close(d4 / d1, 2.0, 1e-12));

    // On a 30 degree wall the point moves up and back along the normal by the same distance.
    FlatWall slanted;
    slanted.theta = {0, 30, 30, 30};
    const Record s = slanted.displaced();
    EXPECT_TRUE(close(s.sequence("contour_x")[1], 100.0 - d1 * 0.5, 1e-12));
    EXPECT_TRUE(close(s.sequence("contour_y")[1], 100.0 + d1 * std::sqrt(3.0) / 2, 1e-12));
}

TEST_F(FreshStore, CorrectionsBuildTheirContourFromTheStore)
{
    parameters().set("n_lines", 16);
    ThreadConsoleRedirect quiet([](std::string_view) {});
    const Record tic = run_BL_displace_TIC(nullptr, true);
    EXPECT_EQ(tic.size(), 2u);

    const Record top = run_BL_displace_TOP(nullptr, true);
    const Record flow = run_TOP_flow(nullptr, true, {});
    EXPECT_EQ(top.at("x_wall_ideal"), flow.at("contour_x"));
    EXPECT_EQ(top.at("y_wall_ideal"), flow.at("contour_y"));
    EXPECT_EQ(top.at("Ma_contour"), flow.at("Mach_wall"));
    EXPECT_EQ(top.integer("Error_TOP_main"), 0);
    EXPECT_GT(top.sequence("contour_y").back(), flow.sequence("contour_y").back());

    parameters().set("n_lines", 3);  // the flow field breaks down: the three flags and why
    const Record broken = run_BL_displace_TOP(nullptr, true);
    EXPECT_EQ(broken.size(), 4u);
    EXPECT_TRUE(broken.boolean("Error_TOP_main") && broken.boolean("Error_no_exit_point") &&
                broken.boolean("Error_too_high_mach"));
    EXPECT_FALSE(broken.text("failure_reason").empty());
}

TEST_F(FreshStore, BlasiusFrictionForce)
{
    FlatWall w;
    auto force = [&](const FlatWall& f, bool /*top*/) {
        return loss_calculation::friction_loss(test::stored_design(), {f.x, f.y, f.M, f.theta}).F_b;
    };
    const double F = force(w, false);
    EXPECT_GT(F, 0.0);

    // tau ~ sqrt(nu): doubling the reference viscosity raises the force by sqrt(2); the
    // thicker boundary layer also moves the displaced wall out a little, which changes band
    // areas and lengths by a few parts in ten thousand.
    parameters().set("mu_0", 2 * 1.12e-05);
    EXPECT_TRUE(close(force(w, false), std::sqrt(2.0) * F, 1e-3));
    parameters().set("mu_0", 1.12e-05);

    // Only the axial part counts: vertical bands give nothing; two points give no band.
    FlatWall vertical = w;
    vertical.theta = {0, 90, 90, 90};
    EXPECT_LT(std::abs(force(vertical, false)), 1e-12 * F);
    FlatWall two;
    two.x = {0, 100}, two.y = {100, 100}, two.M = {2, 2}, two.theta = {0, 0};
    EXPECT_EQ(force(two, false), 0.0);

    // Hand value for the flat wall: bands 1 and 2, each tau A with A = 2 pi r L, the state
    // of Mach 2 and the running lengths 100 and 200 mm along the displaced wall (nearly the
    // wall itself: the displacement changes the lengths by a few micrometres here).
    const WallFlowState st = WallFlow(test::stored_design().gas, test::stored_design().viscosity).at(2.0);
    double expected = 0.0;
    const double s[] = {100.0, 200.0}, L[] = {100.0, 200.0};
    for (int i = 0; i < 2; ++i) {
        const double Re = st.V * 0.001 * s[i] / st.nu;
        expected += 0.664 / std::sqrt(Re) * st.rho * st.V * st.V / 2 * 2 * M_PI * 0.1 * 0.001 * L[i];
    }
    EXPECT_TRUE(close(F, expected, 2e-3));
}

}  // namespace
}  // namespace vantorel
