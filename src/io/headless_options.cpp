#include "io/headless_options.h"

#include <cmath>
#include <cstdlib>

#include "io/json_text.h"
#include "io/set_option.h"

namespace vantorel {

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
        } else if (a == "--step") {
            o.step = value();
        } else if (a == "--iges") {
            o.iges = value();
        } else if (a == "--thickness") {
            const std::string& text = value();
            char* end = nullptr;
            const double mm = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(mm) || mm <= 0)
                throw UsageError("--thickness needs a wall thickness in mm above zero, got \"" + printable_text(text) +
                                 "\"");
            o.thickness_mm = mm;
        } else if (a == "--step-schema") {
            const std::string& schema = value();
            if (schema != "ap214" && schema != "ap242")
                throw UsageError("--step-schema takes ap214 or ap242, got \"" + printable_text(schema) + "\"");
            o.step_ap242 = schema == "ap242";
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            throw UsageError("unknown option \"" + printable_text(a) + "\"");
        }
    }
    if (o.thickness_mm && !o.step && !o.iges)
        throw UsageError("--thickness applies to --step or --iges, neither given");
    if (o.step_ap242 && !o.step) throw UsageError("--step-schema applies to --step, not given");
    return o;
}

std::string headless_usage(const std::string& program)
{
    return "usage: " + program +
           " [--project FILE] [--set KEY=VALUE]... [--figures DIR] [--svg] [--no-figures]\n"
           "       [--record FILE] [--csv FILE] [--report FILE]\n"
           "       [--step FILE] [--iges FILE] [--thickness MM] [--step-schema ap214|ap242] [--help]\n"
           "\n"
           "Runs the nozzle calculation once on the parameter defaults, changed by a project file\n"
           "and --set options (applied in that order), prints the stage lines and writes:\n"
           "  --figures DIR   the figures as figure_1.png, figure_2.png, ... (default: current folder)\n"
           "  --svg           also figure_N.svg beside each PNG\n"
           "  --no-figures    no figure files\n"
           "  --record FILE   the result record as a JSON object\n"
           "  --csv FILE      the wall contour as x_mm,y_mm rows\n"
           "  --report FILE   the efficiency report of a performance run (Get_Cf_TIC or Get_Cf_TOP set)\n"
           "  --step FILE     the wall revolved about the axis as a STEP model (mm; AP214, or AP242\n"
           "                  with --step-schema ap242): its inner surface, or with --thickness MM\n"
           "                  a solid wall that thick\n"
           "  --iges FILE     the same model as IGES (trimmed surfaces)\n"
           "--set KEY must be a parameter of the store (n_lines, gamma, TIC, ...); a switch (ideal, TIC,\n"
           "TOP, TOPflow, General_flow, Get_Cf_TIC, Get_Cf_TOP, Boundary_Layer_displacement, optimize_TIC,\n"
           "optimize_TOP, abort, plot_contour, show_*, include_* and the envelope flag) takes 0, 1, true\n"
           "or false. Other values: integers (40), reals (4.75, 1e-05), true/false, null; anything else\n"
           "is text.\n"
           "Exit status: 0 success, 1 calculation or file error (message on stderr, no files\n"
           "written when the calculation fails), 2 usage error.\n";
}

}  // namespace vantorel
