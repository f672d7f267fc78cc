#include "io/headless_options.h"

#include <cmath>
#include <cstdlib>

#include "io/json_text.h"
#include "io/set_option.h"

namespace vantorel {
namespace {

WallForm parse_wall_form(const std::string& text)
{
    if (text == "polyline") return WallForm::Polyline;
    if (text == "spline") return WallForm::Spline;
    if (text == "dense") return WallForm::DensePolyline;
    throw UsageError("--dxf-wall takes polyline, spline or dense, not \"" + printable_text(text) + "\"");
}

double parse_chord_tolerance(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || !(value > 0.0))
        throw UsageError("--chord-tolerance takes a positive number of millimetres, not \"" + printable_text(text) +
                         "\"");
    return value;
}

}  // namespace

HeadlessOptions parse_headless_arguments(const std::vector<std::string>& args)
{
    HeadlessOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError("option " + printable_text(a) + " needs an argument");
            return args[++i];
        };
        if (a == "--project") {
            o.project = value();
        } else if (a == "--set") {
            o.sets.push_back(parse_set_option(value()));
        } else if (a == "--figures") {
            o.figures_dir = value();
        } else if (a == "--svg") {
            o.svg = true;
        } else if (a == "--no-figures") {
            o.figures = false;
        } else if (a == "--record") {
            o.record = value();
        } else if (a == "--csv") {
            o.csv = value();
        } else if (a == "--report") {
            o.report = value();
        } else if (a == "--dxf") {
            o.dxf = value();
        } else if (a == "--dxf-wall") {
            o.dxf_wall = parse_wall_form(value());
        } else if (a == "--dxf-axis") {
            o.dxf_axis = true;
        } else if (a == "--dxf-throat") {
            o.dxf_throat = true;
        } else if (a == "--chord-tolerance") {
            o.chord_tolerance_mm = parse_chord_tolerance(value());
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            throw UsageError("unknown option \"" + printable_text(a) + "\"");
        }
    }
    const bool dxf_settings = o.dxf_wall != WallForm::Polyline || o.dxf_axis || o.dxf_throat;
    if (dxf_settings && !o.dxf) throw UsageError("--dxf-wall, --dxf-axis and --dxf-throat need --dxf FILE");
    return o;
}

std::string headless_usage(const std::string& program)
{
    return "usage: " + program +
           " [--project FILE] [--set KEY=VALUE]... [--figures DIR] [--svg] [--no-figures]\n"
           "       [--record FILE] [--csv FILE] [--report FILE]\n"
           "       [--dxf FILE [--dxf-wall polyline|spline|dense] [--dxf-axis] [--dxf-throat]]\n"
           "       [--chord-tolerance MM] [--help]\n"
           "\n"
           "Runs the nozzle calculation once on the parameter defaults, changed by a project file\n"
           "and --set options (applied in that order), prints the stage lines and writes:\n"
           "  --figures DIR   the figures as figure_1.png, figure_2.png, ... (default: current folder)\n"
           "  --svg           also figure_N.svg beside each PNG\n"
           "  --no-figures    no figure files\n"
           "  --record FILE   the result record as a JSON object\n"
           "  --csv FILE      the wall contour as x_mm,y_mm rows\n"
           "  --report FILE   the efficiency report of a performance run (Get_Cf_TIC or Get_Cf_TOP set)\n"
           "  --dxf FILE      the wall contour as a DXF drawing (millimetres, x along the axis)\n"
           "    --dxf-wall polyline|spline|dense   the computed points joined by straight lines (default),\n"
           "                  one cubic spline through them, or the polyline with points of that\n"
           "                  cubic added until each chord is within --chord-tolerance of it\n"
           "    --dxf-axis    the symmetry axis, layer AXIS\n"
           "    --dxf-throat  a line across the throat (the wall's smallest radius), layer THROAT\n"
           "  --chord-tolerance MM   largest distance of a chord from the smooth wall (default 0.05)\n"
           "--set KEY must be a parameter of the store (n_lines, gamma, TIC, ...); a switch (ideal, TIC,\n"
           "TOP, TOPflow, General_flow, Get_Cf_TIC, Get_Cf_TOP, Boundary_Layer_displacement, optimize_TIC,\n"
           "optimize_TOP, abort, plot_contour, show_*, include_* and the envelope flag) takes 0, 1, true\n"
           "or false. Other values: integers (40), reals (4.75, 1e-05), true/false, null; anything else\n"
           "is text.\n"
           "Exit status: 0 success, 1 calculation or file error (message on stderr, no files\n"
           "written when the calculation fails), 2 usage error.\n";
}

}  // namespace vantorel
