#include "performance/blasius.h"

#include <cmath>
#include <numbers>

#include "boundary_layer/boundary_layer.h"
#include "core/errors.h"
#include "moc/functions_moc.h"

namespace vantorel {

double loss_calculation::friction_force(Span xd, Span yd, Span Mach_wall, Span theta_wall)
{
    const WallFlow flow;
    const std::vector<double> s = running_length(xd, yd);
    double F_b = 0.0;
    // The band from the throat point, where the running length starts at 0, is not counted.
    for (std::size_t i = 1; i + 1 < xd.size(); ++i) {
        const WallFlowState st = flow.at(Mach_wall[i]);
        const double Re = Boundary_Layer_displacement_functions::get_Reynolds_numb(st.V, s[i], st.nu);
        const double area = functions_MOC_GE_Sauer::get_Area_trunc_cone(yd[i + 1], yd[i], xd[i + 1], xd[i]);
        const double cf = 0.664 / std::sqrt(Re);
        const double tau = cf * st.rho * st.V * st.V / 2.0;
        F_b += area * tau * std::cos(theta_wall[i] * std::numbers::pi / 180.0);
    }
    return F_b;
}

FrictionResult loss_calculation::Blasius_Force_TIC(Axes* ax, Span x, Span y, Span Ma, Span x_wall, Span y_wall,
                                                   Span theta_wall, Span Mach_wall, bool optimize)
{
    Record bl = run_BL_displace_TIC(ax, ContourInput{x, y, Ma, x_wall, y_wall, Mach_wall, theta_wall}, true, optimize);
    FrictionResult r{0.0, std::move(bl.sequence("contour_x")), std::move(bl.sequence("contour_y"))};
    r.F_b = friction_force(r.x_wall, r.y_wall, Mach_wall, theta_wall);
    return r;
}

FrictionResult loss_calculation::Blasius_Force_TOP(Axes* ax, Span x, Span y, Span Ma, Span x_wall, Span y_wall,
                                                   Span Mach_wall, Span theta_wall, bool /*no_plot*/, bool optimize)
{
    Record bl = run_BL_displace_TOP(ax, ContourInput{x, y, Ma, x_wall, y_wall, Mach_wall, theta_wall}, true, optimize);
    if (!bl.has("contour_x"))
        throw CalculationError("The flow field inside the TOP wall broke down while the boundary layer was computed: " +
                               bl.text("failure_reason"));
    // The correction's own wall values replace the inputs (they were rebuilt from the store
    // unless the contour was passed in).
    FrictionResult r{0.0, std::move(bl.sequence("contour_x")), std::move(bl.sequence("contour_y"))};
    r.F_b = friction_force(r.x_wall, r.y_wall, bl.sequence("Ma_contour"), bl.sequence("theta_contour"));
    return r;
}

}  // namespace vantorel
