#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "performance/cf_functions.h"
#include "test_support.h"

namespace vantorel {
namespace {

using C = Cf_TIC_functions;
using test::close;
using test::FreshStore;
constexpr double kPi = std::numbers::pi;

TEST(IsentropicRelations, KnownPoints)
{
    const struct {
        const char* source;
        double Ma, gamma, p_ratio, T_ratio, rho_ratio, rtol;
    } rows[] = {
        {"stagnation state", 0.0, 1.2, 1.0, 1.0, 1.0, 0.0},
        {"sonic, gamma 1.2: (1.1)^-6, 1/1.1, (1.1)^-5", 1.0, 1.2, std::pow(1.1, -6), 1 / 1.1, std::pow(1.1, -5), 1e-15},
        // Tabulated isentropic flow, gamma = 1.4 (NACA 1135): 5 significant digits.
        {"M = 2, gamma 1.4 table", 2.0, 1.4, 0.12780, 0.55556, 0.23005, 5e-5},
        {"M = 3, gamma 1.4 table", 3.0, 1.4, 0.027224, 0.35714, 0.076226, 5e-5},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(close(C::get_Pressure_isentropic(r.Ma, r.gamma, 2e7) / 2e7, r.p_ratio, r.rtol)) << r.source;
        EXPECT_TRUE(close(C::get_Temperature_isentropic(r.Ma, 3000.0, r.gamma) / 3000.0, r.T_ratio, r.rtol))
            << r.source;
        EXPECT_TRUE(close(C::get_Density_isentropic(r.Ma, 15.0, r.gamma) / 15.0, r.rho_ratio, r.rtol)) << r.source;
    }
    // The three relations are one state: p = rho R T at every Mach number.
    const double R = 461.52, T0 = 3573.0, p0 = 2.06e7, rho0 = C::get_ideal_gas_density(p0, R, T0);
    for (double M : {0.5, 1.0, 2.5, 4.75}) {
        const double rho = C::get_Density_isentropic(M, rho0, 1.2);
        EXPECT_TRUE(
            close(C::get_Pressure_isentropic(M, 1.2, p0), rho * R * C::get_Temperature_isentropic(M, T0, 1.2), 1e-13));
    }
}

TEST(IsentropicRelations, VelocityFromMachAngleIsMachTimesLocalSoundSpeed)
{
    const double g = 1.2, R = 461.52, T0 = 3573.0;
    for (double M : {1.0, 1.5, 3.0, 6.0}) {
        const double V = C::get_Velocity_isentropic(g, R, T0, std::asin(1 / M));
        EXPECT_TRUE(close(V, M * std::sqrt(g * R * C::get_Temperature_isentropic(M, T0, g)), 1e-14)) << M;
    }
}

TEST_F(FreshStore, AreasThrustAndImpulse)
{
    EXPECT_TRUE(close(C::get_Area_circle(1000), kPi, 1e-15));
    EXPECT_TRUE(close(C::get_Area_circ_ring(10, 20), -3 * kPi * 1e-4, 1e-14));
    EXPECT_TRUE(close(C::get_Area_circ_ring(20, 10), 3 * kPi * 1e-4, 1e-14));
    EXPECT_EQ(C::get_expansion_ratio(522.0, 261.0), 4.0);

    EXPECT_EQ(C::get_Thrust(3000.0, 5e5, 0.0, 10.0, 101325.0), 30000.0);  // no area: momentum only
    EXPECT_EQ(C::get_Thrust(3000.0, 201325.0, 2.0, 10.0, 101325.0), 230000.0);
    EXPECT_EQ(C::get_Thrust_coefficient(2e5, 0.1, 1e6), 2.0);
    EXPECT_EQ(C::get_massflow_density(2.0, 3.0, 4.0), 24.0);

    EXPECT_TRUE(close(C::get_Isp(9806.65, 1.0, 9.80665), 1000.0, 1e-15));
    EXPECT_EQ(C::get_Isp(9806.65, 1.0, 1.0), 9806.65);
}

TEST(DivergenceLoss, ConicalSourceFlowLosesHalfOfOneMinusCosAlpha)
{
    // A conical source flow crosses a spherical cap of half-angle alpha about the apex with
    // one speed and the flow angle equal to the polar angle phi; the mass flow through the
    // band from phi_a to phi_b is rho V 2 pi r^2 (cos phi_a - cos phi_b), so cos phi is evenly
    // spread over the mass flow and the loss is the mean of 1 - c over c in [cos alpha, 1]:
    // (1 - cos alpha) / 2. Within a band the mass-weighted mean of cos phi is
    // (cos phi_a + cos phi_b) / 2; a ring given that angle carries its band's loss exactly, so
    // the sum over any bands equals the integral. Tolerance 1e-10: the angle goes through acos
    // near 1, which loses about 1e-11 of 1 - cos in the narrowest band.
    const double V = 2500.0;              // m/s
    const double mass_per_cosine = 40.0;  // rho V 2 pi r^2, kg/s
    for (const double alpha_deg : {5.0, 15.0, 30.0}) {
        const double alpha = alpha_deg * kPi / 180.0;
        std::vector<double> massflow, velocity, theta_deg;
        double phi_a = 0.0;
        for (int k = 1; k <= 7; ++k) {  // seven bands of growing width
            const double phi_b = alpha * std::pow(k / 7.0, 1.5);
            massflow.push_back(mass_per_cosine * (std::cos(phi_a) - std::cos(phi_b)));
            velocity.push_back(V);
            theta_deg.push_back(std::acos((std::cos(phi_a) + std::cos(phi_b)) / 2.0) * 180.0 / kPi);
            phi_a = phi_b;
        }
        const DivergenceLoss loss = C::get_divergence_loss(massflow, velocity, theta_deg);
        EXPECT_TRUE(close(loss.percent(), (1.0 - std::cos(alpha)) / 2.0 * 100.0, 1e-10)) << alpha_deg;
        // The ideal momentum thrust is the whole mass flow at the one speed.
        EXPECT_TRUE(close(loss.ideal_momentum, mass_per_cosine * (1.0 - std::cos(alpha)) * V, 1e-14)) << alpha_deg;
    }
}

TEST(DivergenceLoss, RingsWeighByTheirMomentum)
{
    // By hand: an axial ring (1 kg/s at 1000 m/s) and one at 60 degrees (1 kg/s at 3000 m/s)
    // lose 3000 (1 - 1/2) = 1500 N of 4000 N: 37.5 %. A mean by mass flow alone would give 25 %.
    const DivergenceLoss loss =
        C::get_divergence_loss(std::vector{1.0, 1.0}, std::vector{1000.0, 3000.0}, std::vector{0.0, 60.0});
    EXPECT_TRUE(close(loss.force, 1500.0, 1e-15));
    EXPECT_EQ(loss.ideal_momentum, 4000.0);
    EXPECT_TRUE(close(loss.percent(), 37.5, 1e-15));

    EXPECT_THROW((void)C::get_divergence_loss(std::vector{1.0, 1.0}, std::vector{1000.0}, std::vector{0.0, 60.0}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace vantorel
