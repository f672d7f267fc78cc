#pragma once
// What the nozzle figures show: the wall, the net points and their indices, which flow
// quantity colours the points (with or without value labels) and whether isolines are drawn.
// One quantity colours a figure: the first switched on in the order below. Read from the parameter store
// where a figure is asked for; the figures read nothing else.

namespace vantorel {

struct PlotOptions {
    bool plot_contour = true;  // draw the wall (and, for the TOP, the construction figure at all)
    bool show_points = true;
    bool show_point_index = false;
    bool show_mach = false, show_point_mach = false;
    bool show_velocity = false, show_point_velocity = false;
    bool show_temp = false, show_point_temp = false;
    bool show_pressure = false, show_point_pressure = false;
    bool show_density = false, show_point_density = false;
    bool show_isolines = false;  // of the colouring quantity, or of the Mach number without one
};

}  // namespace vantorel
