#pragma once
// Axial force that laminar wall friction takes from the thrust: the Blasius flat-plate
// shear stress with the running length along the displaced wall, integrated over the
// conical bands between neighbouring wall points.

#include <span>

#include "core/design.h"
#include "core/record.h"

namespace vantorel {

// A wall as the friction loss reads it: positions (mm), and the Mach number and flow angle
// (degrees) at each point; four sequences of one length.
struct WallView {
    std::span<const double> x, y, Mach, theta;
};

struct FrictionResult {
    double F_b = 0;           // N
    Sequence x_wall, y_wall;  // the displaced wall, mm
};

class loss_calculation {
public:
    // The wall displaced by the design's boundary layer, and the friction force on it.
    static FrictionResult friction_loss(const NozzleDesign& d, const WallView& wall);

    // The friction force over the bands 1 .. N-2 of the displaced wall, each with the flow
    // state and angle of its upstream point on the undisplaced wall.
    static double friction_force(const NozzleDesign& d, std::span<const double> x_displaced,
                                 std::span<const double> y_displaced, const WallView& wall);
};

}  // namespace vantorel
