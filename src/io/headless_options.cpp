#include "io/headless_options.h"

#include "io/json_text.h"
#include "io/set_option.h"

namespace vantorel {

namespace {

// The number an option takes, as --set reads numbers.
double number_argument(const std::string& option, const std::string& text)
{
    const Value v = parse_set_value(text);
    if (v.kind() != ValueKind::Integer && v.kind() != ValueKind::Real)
        throw UsageError("option " + option + " needs a number, got \"" + printable_text(text) + "\"");
    return *v.number();
}

}  // namespace

HeadlessOptions parse_headless_arguments(const std::vector<std::string>& args)
{
    HeadlessOptions o;
    bool chord_tolerance_given = false;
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
        } else if (a == "--stl") {
            o.stl = value();
        } else if (a == "--chord-tolerance") {
            o.chord_tolerance = number_argument(a, value());
            if (!(o.chord_tolerance > 0.0))
                throw UsageError("option --chord-tolerance needs a positive number of mm, got " +
                                 printable_text(args[i]));
            chord_tolerance_given = true;
        } else if (a == "--convergent") {
            o.sets.emplace_back("convergent_section", Value(true));
        } else if (a == "--chamber-radius") {
            o.sets.emplace_back("chamber_radius", Value(number_argument(a, value())));
        } else if (a == "--convergent-angle") {
            o.sets.emplace_back("convergent_half_angle_deg", Value(number_argument(a, value())));
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            throw UsageError("unknown option \"" + printable_text(a) + "\"");
        }
    }
    if (chord_tolerance_given && !o.stl)
        throw UsageError("option --chord-tolerance applies to --stl, which is not given");
    return o;
}

std::string headless_usage(const std::string& program)
{
    return "usage: " + program +
           " [--project FILE] [--set KEY=VALUE]... [--figures DIR] [--svg] [--no-figures]\n"
           "       [--record FILE] [--csv FILE] [--report FILE] [--stl FILE [--chord-tolerance MM]]\n"
           "       [--convergent] [--chamber-radius MM] [--convergent-angle DEG] [--help]\n"
           "\n"
           "Runs the nozzle calculation once on the parameter defaults, changed by a project file\n"
           "and --set options (applied in that order), prints the stage lines and writes:\n"
           "  --figures DIR   the figures as figure_1.png, figure_2.png, ... (default: current folder)\n"
           "  --svg           also figure_N.svg beside each PNG\n"
           "  --no-figures    no figure files\n"
           "  --record FILE   the result record as a JSON object\n"
           "  --csv FILE      the wall contour as x_mm,y_mm rows\n"
           "  --report FILE   the efficiency report of a performance run (Get_Cf_TIC or Get_Cf_TOP set)\n"
           "  --stl FILE      the wall revolved about the axis as a closed binary STL solid (the gas\n"
           "                  volume), with the convergent section before it when convergent_section is 1;\n"
           "                  --chord-tolerance MM sets how far its facets may stray from the round wall\n"
           "                  (default 0.05)\n"
           "--convergent, --chamber-radius MM and --convergent-angle DEG are short for --set\n"
           "convergent_section=1, chamber_radius=MM and convergent_half_angle_deg=DEG.\n"
           "--set KEY must be a parameter of the store (n_lines, gamma, TIC, ...); a switch (ideal, TIC,\n"
           "TOP, TOPflow, General_flow, Get_Cf_TIC, Get_Cf_TOP, Boundary_Layer_displacement, optimize_TIC,\n"
           "optimize_TOP, abort, plot_contour, show_*, include_* and the envelope flag) takes 0, 1, true\n"
           "or false. Other values: integers (40), reals (4.75, 1e-05), true/false, null; anything else\n"
           "is text.\n"
           "Exit status: 0 success, 1 calculation or file error (message on stderr, no files\n"
           "written when the calculation fails), 2 usage error.\n";
}

}  // namespace vantorel
