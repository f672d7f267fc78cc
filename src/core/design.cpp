#include "core/design.h"

#include <cmath>

#include "core/errors.h"
#include "core/format.h"

namespace vantorel {

double Sutherland::viscosity(double T) const { return mu_0 * ((T_ref + S) / (T + S)) * std::pow(T / T_ref, 1.5); }

double NozzleDesign::exit_Mach() const
{
    if (Mach_exit != 0.0) return Mach_exit;

    // Isentropic expansion from the chamber to ambient pressure:
    // M_e^2 = ((p0/pa)^((g-1)/g) - 1) / ((g-1)/2). Below p0/pa = 1 there is no expansion,
    // and the root would be imaginary.
    const double r = gas.p0 / ambient_pressure;
    if (!(std::isfinite(r) && r > 1.0))
        throw CalculationError(
            "Mach_exit is 0, so the exit Mach number is derived from the pressures, but "
            "the chamber pressure CC_P = " +
            format_real(gas.p0) + " Pa does not exceed the ambient pressure Env_P = " + format_real(ambient_pressure) +
            " Pa: set CC_P above Env_P or give Mach_exit directly");
    const double gamma = gas.gamma;
    return std::sqrt((std::pow(r, (gamma - 1.0) / gamma) - 1.0) / ((gamma - 1.0) / 2.0));
}

double NozzleDesign::throat_massflow() const
{
    const double M = grid.Mach_IVL;
    return gas.density(M) * gas.velocity(M) * area::circle(throat.radius);
}

}  // namespace vantorel
