#pragma once
// What the nozzle figures show: the wall, the net points and their indices, and which flow
// quantity colours the points (with or without value labels). Read from the parameter store
// where a figure is asked for; the figures read nothing else.

namespace vantorel {

struct PlotOptions {
    bool plot_contour = true;  // draw the wall (and, for the TOP, the construction figure at all)
    bool show_points = true;
    bool show_point_index = false;
    bool show_velocity = false, show_point_velocity = false;
    bool show_temp = false, show_point_temp = false;
    bool show_pressure = false, show_point_pressure = false;
    bool show_density = false, show_point_density = false;
};

}  // namespace vantorel
