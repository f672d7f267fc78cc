#pragma once
// The thrust of a nozzle from the flow state on its exit plane: mass flow, momentum and pressure
// thrust and divergence loss integrated over the radius, checked against the mass flow through
// the throat and against the 1-D ideal nozzle of the same expansion ratio.

#include <span>
#include <string>

#include "core/design.h"
#include "performance/cf_functions.h"

namespace vantorel {

// What the exit-plane integrals need of a design: its gas, ambient pressure, throat and mass flows.
struct ExitGas {
    IdealGas gas;
    double p_amb = 0;            // Pa
    double rad_throat = 0;       // mm
    double throat_massflow = 0;  // kg/s, the flow the net carries
    double design_massflow = 0;  // kg/s, the user's or the throat's

    static ExitGas of(const NozzleDesign& d)
    {
        return {d.gas, d.ambient_pressure, d.throat.radius, d.throat_massflow(), d.design_massflow()};
    }
    double throat_area() const { return area::circle(rad_throat); }
};

// The flow state on an exit plane at increasing radii (mm) from the axis to the lip: Mach
// numbers and flow angles (degrees). Three sequences of one length.
struct ExitSamples {
    std::span<const double> y, Ma, theta;
};

struct ExitPlane {
    double thrust = 0, F_pressure = 0, massflow = 0, p_exit = 0;
    double momentum = 0;        // the momentum part of the thrust, N
    DivergenceLoss divergence;  // of the mass flows the thrust uses
};

// The exit plane from the axis (y = 0) to the lip: mass flow, momentum and pressure thrust and
// divergence loss by the trapezoidal rule over the radius (of integrands 2 pi y f(y), second
// order in the spacing). Nothing is rescaled.
ExitPlane integrate_exit_plane(const ExitSamples& samples, const ExitGas& gas);

// The exit plane of an evaluation: integrated, checked against the throat, and scaled.
struct ExitThrust {
    ExitPlane plane;        // with a mass flow given by the user, its momentum part scaled by it
    double mismatch = 0.0;  // exit-plane over throat mass flow, minus 1, percent
    std::string failure;    // why the exit plane does not describe the design; empty when it does
};

// The net carries the flow through the throat (rho V pi r_t^2 on the initial value line); what
// leaves through the exit plane must be the same within 2 %, and a larger mismatch means the
// net does not describe the flow. A mass flow given by the user scales the momentum thrust (the
// pressure term and the throat area in C_F stay). With `refer_to_throat` the momentum is first
// referred to the throat's mass flow (the mismatch is then only recorded); otherwise nothing
// else is rescaled.
ExitThrust exit_thrust(const ExitSamples& samples, const ExitGas& gas, bool refer_to_throat);

// No nozzle of expansion ratio (Y / r_t)^2 gives more thrust than the 1-D ideal one: a thrust
// coefficient more than 0.1 % above it is a fault of the evaluation, not a result. Returns why,
// or nothing.
std::string beyond_ideal(const ExitPlane& e, double Y, const ExitGas& gas);

}  // namespace vantorel
