#pragma once
// The ideal contour: the full-length wall that turns the flow expanded at the throat into a
// uniform axial jet at the design exit Mach number.

#include "core/design.h"
#include "core/record.h"
#include "moc/kernel.h"

namespace vantorel {

// Points along a wall: position (mm), flow angle (degrees) and Mach number at each.
struct WallPoints {
    Sequence x, y, theta, Ma;
};

// The points of a characteristic net: position (mm), flow angle (degrees), Mach number and
// speed (m/s). Entries outside the nozzle may be undefined (NaN).
struct NetPoints {
    Sequence x, y, theta, Ma, V;
};

// The mass flow (kg/s) through the throat and, as checks of the net, across the kernel's last
// characteristic and across the last characteristic to the lip.
struct MassFlowChecks {
    double throat = 0, kernel_sum = 0, last_characteristic = 0;
};

struct IdealContour {
    WallPoints wall;  // the throat point, the throat arc, then the wall by mass balance
    NetPoints net;    // kernel, then turning region
    InitialValueLine ivl;
    double theta_max = 0;      // flow angle at the end of the throat arc, degrees
    double last_kernel_x = 0;  // where the kernel's last characteristic meets the axis, mm
    MassFlowChecks mass;
    std::size_t last_kernel_point = 0;  // net position of the kernel's last (axis) point
    std::size_t arc_end_point = 0;      // net position of the end of the throat arc
};

// Builds the kernel, the turning region up to the last characteristic and the wall by mass
// balance, for the exit Mach number M_e. Throws CalculationError saying why when the design
// cannot be built.
IdealContour compute_ideal_contour(const NozzleDesign& d, double M_e);

// Mass flow through the vertical plane at the end of the throat arc, from rings between the
// points where the kernel crosses that plane: a check printed beside the kernel sum. Formed
// on request, since only the printed run needs it.
double kernel_vertical_mass_flow(const IdealContour& c, const IdealGas& gas);

}  // namespace vantorel
