/*
 * Sums laminar shear over the displaced wall. friction_loss first shifts the wall by the boundary
 * layer, then hands the new coordinates to friction_force, which still takes Mach number and angle
 * from the undisplaced wall, matched by index.
 */
#include "performance/blasius.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "boundary_layer/boundary_layer.h"
#include "moc/functions_moc.h"

namespace vantorel {

double loss_calculation::friction_force(const NozzleDesign& d, std::span<const double> xd, std::span<const double> yd,
                                        const WallView& wall)
{
    const WallFlow flow(d.gas, d.viscosity);
    const std::vector<double> s = running_length(xd, yd);
    double F_b = 0.0;
    // The band from the throat point, where the running length starts at 0, is not counted.
    for (std::size_t i = 1; i + 1 < xd.size(); ++i) {
        const WallFlowState st = flow.at(wall.Mach[i]);
        const double Re = Boundary_Layer_displacement_functions::get_Reynolds_numb(st.V, s[i], st.nu);
        const double area = functions_MOC_GE_Sauer::get_Area_trunc_cone(yd[i + 1], yd[i], xd[i + 1], xd[i]);
        // Mean shear is not used: this is the local coefficient at the point, e.g. 0.000664 at Re
        // = 1e6. A zero running length would make it infinite.
        const double cf = 0.664 / std::sqrt(Re);
        const double tau = cf * st.rho * st.V * st.V / 2.0;
        // Only the axial component of the shear counts against thrust.
        F_b += area * tau * std::cos(wall.theta[i] * std::numbers::pi / 180.0);
    }
    return F_b;
}

FrictionResult loss_calculation::friction_loss(const NozzleDesign& d, const WallView& wall)
{
    DisplacedWall displaced = displace_wall(d, wall.x, wall.y, wall.Mach, wall.theta);
    FrictionResult r{0.0, std::move(displaced.x), std::move(displaced.y)};
    r.F_b = friction_force(d, r.x_wall, r.y_wall, wall);
    return r;
}

}  // namespace vantorel
