#pragma once
// Axial force that laminar wall friction takes from the thrust: the Blasius flat-plate
// shear stress with the running length along the displaced wall, integrated over the
// conical bands between neighbouring wall points.

#include <span>

#include "core/record.h"

namespace vantorel {

class Axes;

struct FrictionResult {
    double F_b;                   // N
    Sequence x_wall, y_wall;      // the displaced wall, mm
};

class loss_calculation {
public:
    using Span = std::span<const double>;
    static FrictionResult Blasius_Force_TIC(Axes* ax, Span x, Span y, Span Ma, Span x_wall, Span y_wall,
                                            Span theta_wall, Span Mach_wall, bool optimize);
    static FrictionResult Blasius_Force_TOP(Axes* ax, Span x, Span y, Span Ma, Span x_wall, Span y_wall,
                                            Span Mach_wall, Span theta_wall, bool no_plot, bool optimize);

    // The friction force over the bands 1 .. N-2 of the displaced wall, each with the flow
    // state and angle of its upstream point on the undisplaced wall.
    static double friction_force(Span x_displaced, Span y_displaced, Span Mach_wall, Span theta_wall);
};

}  // namespace vantorel
