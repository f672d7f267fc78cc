/*
 * Finds the supersonic exit state from the area ratio, then forms one thrust at ambient pressure
 * and one in vacuum, both normalised by the same throat area and mass flow.
 */
#include "performance/reference.h"

#include <cmath>

#include "core/errors.h"
#include "core/format.h"
#include "performance/cf_functions.h"

namespace vantorel {

OneDReference one_d_reference(const OneDNozzle& nozzle)
{
    // Binds by position: the last four fields are doubles, so reordering them in OneDNozzle would
    // still compile and swap their values.
    const auto& [gas, epsilon, rad_throat, p_amb, g0] = nozzle;
    using C = Cf_TIC_functions;
    if (!(std::isfinite(epsilon) && epsilon >= 1.0))
        throw CalculationError("The expansion ratio " + format_real(epsilon) +
                               " has no 1-D ideal nozzle: a supersonic nozzle's exit area is at least its throat's");
    OneDReference r;
    r.Mach_exit = C::get_supersonic_Mach(epsilon, gas.gamma);
    r.p_exit = gas.pressure(r.Mach_exit);
    r.v_exit = gas.velocity(r.Mach_exit);
    r.throat_area = area::circle(rad_throat);
    r.exit_area = epsilon * r.throat_area;
    // Choked at the throat: M = 1 there, so the flow is rho* a* A_t.
    r.massflow = gas.density(1.0) * gas.velocity(1.0) * r.throat_area;

    // Only the ambient pressure differs between the two calls: 100000 Pa over 0.01 m^2 of exit
    // makes the vacuum thrust 1000 N larger.
    auto thrust = [&](double p) { return C::get_Thrust(r.v_exit, r.p_exit, r.exit_area, r.massflow, p); };
    r.thrust = thrust(p_amb);
    r.thrust_vac = thrust(0.0);
    r.Cf = C::get_Thrust_coefficient(r.thrust, r.throat_area, gas.p0);
    r.Cf_vac = C::get_Thrust_coefficient(r.thrust_vac, r.throat_area, gas.p0);
    r.Isp = C::get_Isp(r.thrust, r.massflow, g0);
    r.Isp_vac = C::get_Isp(r.thrust_vac, r.massflow, g0);
    return r;
}

}  // namespace vantorel
