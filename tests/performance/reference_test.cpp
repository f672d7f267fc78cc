#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/errors.h"
#include "one_d_theory.h"
#include "performance/reference.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::close;

TEST(OneDReference, AgainstTheTextbookNozzle)
{
    // Gases, chambers and area ratios from a sonic exit to a large vacuum nozzle; at and far
    // from the ambient pressure.
    const struct {
        IdealGas gas;
        double rad_throat, epsilon, p_amb;
    } cases[] = {
        {{1.2, 461.52, 3573.0, 20600000.0}, 261.0, 25.0, 101325.0},  // the default chamber at sea level
        {{1.2, 461.52, 3573.0, 20600000.0}, 261.0, 82.3, 0.0},       // in vacuum
        {{1.4, 287.0, 300.0, 1000000.0}, 10.0, 4.0, 100000.0},       // cold air, overexpanded
        {{1.67, 2077.0, 300.0, 500000.0}, 5.0, 1.0, 50000.0},        // helium, exit at the throat
    };
    const double g0 = 9.80665;
    for (const auto& c : cases) {
        const IdealGas& gas = c.gas;
        const OneDReference r = one_d_reference(
            {.gas = c.gas, .epsilon = c.epsilon, .rad_throat = c.rad_throat, .p_amb = c.p_amb, .g0 = g0});
        const double g = gas.gamma, throat = 3.141592653589793 * std::pow(c.rad_throat / 1000.0, 2);
        const double c_star = test::characteristic_velocity(g, gas.R, gas.T0);
        SCOPED_TRACE(testing::Message() << "gamma " << g << ", epsilon " << c.epsilon << ", p_amb " << c.p_amb);

        EXPECT_TRUE(close(test::area_ratio(r.Mach_exit, g), c.epsilon, 1e-10));
        EXPECT_TRUE(close(r.exit_area, c.epsilon * throat, 1e-12));
        // Choked: the flow is p0 A_t / c*.
        EXPECT_TRUE(close(r.massflow * c_star, gas.p0 * throat, 1e-12));
        EXPECT_TRUE(close(r.Cf, test::ideal_thrust_coefficient(c.epsilon, g, c.p_amb / gas.p0), 1e-9));
        EXPECT_TRUE(close(r.Cf_vac, test::ideal_thrust_coefficient(c.epsilon, g, 0.0), 1e-9));
        // The thrust, its coefficient and the specific impulse of one flow: F = C_F p0 A_t and
        // I_sp g0 = C_F c*.
        EXPECT_TRUE(close(r.thrust, r.Cf * gas.p0 * throat, 1e-12));
        EXPECT_TRUE(close(r.thrust_vac, r.Cf_vac * gas.p0 * throat, 1e-12));
        EXPECT_TRUE(close(r.Isp * g0, r.Cf * c_star, 1e-9));
        EXPECT_TRUE(close(r.Isp_vac * g0, r.Cf_vac * c_star, 1e-9));
    }

    // A sonic exit in vacuum: C_F = (g + 1) (2/(g+1))^(g/(g-1)), 1.2679 for air.
    const OneDReference sonic = one_d_reference(
        {.gas = {1.4, 287.0, 300.0, 1000000.0}, .epsilon = 1.0, .rad_throat = 10.0, .p_amb = 0.0, .g0 = g0});
    EXPECT_TRUE(close(sonic.Mach_exit, 1.0, 1e-9));
    EXPECT_TRUE(close(sonic.Cf_vac, 2.4 * std::pow(2.0 / 2.4, 3.5), 1e-9));
    EXPECT_TRUE(close(sonic.Cf_vac, 1.2679, 1e-4));
}

TEST(OneDReference, NoSupersonicNozzleBelowTheThroatArea)
{
    const IdealGas gas{1.2, 461.52, 3573.0, 20600000.0};
    for (const double epsilon :
         {0.5, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(test::throws_with<CalculationError>(
            [&] {
                (void)one_d_reference(
                    {.gas = gas, .epsilon = epsilon, .rad_throat = 261.0, .p_amb = 101325.0, .g0 = 9.80665});
            },
            "expansion ratio"))
            << epsilon;
}

}  // namespace
}  // namespace vantorel
