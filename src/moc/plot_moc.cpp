/*
 * Gathers the wall, the net points and the four flow quantities into one FlowFieldData, then has
 * plot_flow_field draw it on the caller's axes as the Ideal member.
 */
#include "figures/flow_field.h"
#include "moc/functions_moc.h"

namespace vantorel {

void functions_MOC_GE_Sauer::plot_MoC_GE_Sauer(Axes* ax, Span wall_x, Span wall_y, Span x, Span y, Span /*x_IVL*/,
                                               Span /*y_IVL*/, Span /*x_lc*/, Span /*y_lc*/, Span velocity,
                                               Span temperature, Span pressure, Span density)
{
    FlowFieldData d;
    d.wall_x = wall_x, d.wall_y = wall_y, d.x = x, d.y = y;
    d.velocity = velocity, d.temperature = temperature, d.pressure = pressure, d.density = density;
    plot_flow_field(ax, d, FlowFieldMember::Ideal);
}

}  // namespace vantorel
