/*
 * Turns an argument list into the options of the calculation or of the search, throwing UsageError
 * at the first argument it cannot accept. One loop offers each argument to the reader of shared
 * options, then to the entry's own lambda; both take an option's argument through the same
 * closure, which moves the loop's index on. Values are checked as they are read, but the
 * calculation's rules between options run after the loop, so they hold whatever the order of the
 * options. The usage texts are separate strings, so a new option has to be entered in the parser
 * and in the text.
 */
#include "io/headless_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "io/atomic_file.h"
#include "io/json_text.h"
#include "io/propellants.h"
#include "io/set_option.h"

namespace vantorel {
namespace {

WallForm parse_wall_form(const std::string& text)
{
    // The match is exact and case-sensitive: "Spline" falls through to the error.
    if (text == "polyline") return WallForm::Polyline;
    if (text == "spline") return WallForm::Spline;
    if (text == "dense") return WallForm::DensePolyline;
    throw UsageError("--dxf-wall takes polyline, spline or dense, not \"" + printable_text(text) + "\"");
}

// A length in millimetres above zero: the whole text one finite number (--chord-tolerance,
// --thickness).
double positive_mm(const std::string& option, const std::string& text)
{
    // strtod stops at the first character it cannot use, so an end on the terminating null means
    // that the whole text was read. For "0.5mm" it stops at the "m" and the value is refused.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, because strtod then leaves end on the terminator as if
    // everything had been read. isfinite turns away "inf", "nan" and an overflow such as "1e999",
    // which a test for above zero alone would let through in part.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || !(value > 0.0))
        throw UsageError(option + " takes a positive number of millimetres, not \"" + printable_text(text) + "\"");
    return value;
}

}  // namespace

namespace {

// The options both entries read alike; false for any other. `value` takes the option's
// argument.
template <class Options, class TakeValue>
bool read_shared_option(const std::string& a, TakeValue&& value, Options& o)
{
    if (a == "--project") {
        o.project = value();
    } else if (a == "--set") {
        // Appended, so repeated options keep their order and a key given twice stays in the list
        // twice.
        o.sets.push_back(parse_set_option(value()));
    } else if (a == "--record") {
        o.record = value();
    } else if (a == "--help" || a == "-h") {
        o.help = true;
    } else {
        // value() has not been called on this path, so the option's argument is still there for
        // the entry's own reader.
        return false;
    }
    return true;
}

// Reads the command line of an entry: each argument is an option shared by both entries, one
// `read_own` knows (it takes the option's value through `value`, and answers false for an
// option it does not know), or an error.
template <class Options, class ReadOwn>
void read_options(const std::vector<std::string>& args, Options& o, ReadOwn&& read_own)
{
    // The index moves in two places: here once per option, and in value() once per argument taken.
    // For "--csv out.csv --svg" it is 0 at --csv, 1 after value(), and 2 here for --svg, so
    // out.csv is not read as an option.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Each call uses up one argument, so a reader must call it exactly once for an option that
        // takes one, and not at all for a switch. The argument is handed over whatever it looks
        // like, even with leading dashes, which lets a negative number reach the check of its own
        // option.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError("option " + printable_text(a) + " needs an argument");
            return args[++i];
        };
        // Shared options come first, so an entry's own reader does not see them and cannot give
        // them another meaning.
        if (read_shared_option(a, value, o)) continue;
        if (!read_own(a, value)) throw UsageError("unknown option \"" + printable_text(a) + "\"");
    }
}

}  // namespace

int parse_thread_count(const std::string& text)
{
    int n = 0;
    const char* end_of_text = text.data() + text.size();
    // from_chars accepts no leading blank or plus sign and ignores the locale. When it fails it
    // leaves n at 0.
    const auto [end, error] = std::from_chars(text.data(), end_of_text, n);
    const bool whole = !text.empty() && end == end_of_text;
    // On overflow from_chars still moves end past all the digits, so "99999999999" counts as whole
    // and becomes the largest int, while "99999999999x" is refused below. The test for a minus
    // sign keeps a hugely negative count from becoming a huge positive one.
    if (whole && error == std::errc::result_out_of_range && text.front() != '-') return std::numeric_limits<int>::max();
    if (!whole || error != std::errc() || n < 1)
        throw UsageError("--threads takes a whole number of threads, at least 1, not \"" + printable_text(text) + "\"");
    return n;
}

double number_argument(const std::string& option, const std::string& text)
{
    // Sharing the reader of --set keeps the number syntax the same in both places. Whole numbers
    // and reals arrive as different kinds, so 40 and 4.75 both pass the test below, while true,
    // null and plain words do not.
    const Value v = parse_set_value(text);
    if (v.kind() != ValueKind::Integer && v.kind() != ValueKind::Real)
        throw UsageError("option " + option + " needs a number, got \"" + printable_text(text) + "\"");
    // The dereference relies on the kind test above: number() is taken to hold a value for these
    // two kinds.
    return *v.number();
}

GammaModel parse_gamma_model(const std::string& text)
{
    // gamma_model_of decides which words count; the message below lists them again, so a further
    // model needs both changed.
    const std::optional<GammaModel> model = gamma_model_of(text);
    if (!model) throw UsageError("--gamma-model takes equilibrium or frozen, not \"" + printable_text(text) + "\"");
    return *model;
}

void check_figure_folder(const std::filesystem::path& dir)
{
    // With an error code these calls return false instead of throwing. A path that is missing or
    // cannot be looked up therefore fails the first test and is not refused here.
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
        throw FileError("cannot write figures into \"" + dir.string() + "\": it is not a folder");
}

void check_propellant_options(const std::optional<std::string>& propellant, const std::optional<double>& of,
                              bool gamma_model_given, const std::vector<std::pair<std::string, Value>>& sets)
{
    // Compares presence, not values: both given or both absent passes, and one alone is an error.
    if (propellant.has_value() != of.has_value()) throw UsageError("--propellant and --of go together");
    if (gamma_model_given && !propellant) throw UsageError("--gamma-model applies to --propellant, not given");
    // Without a propellant nothing is filled in, so every --set key is allowed and the scan below
    // is skipped.
    if (!propellant) return;
    // The propellant's values are filled in after the --set options, so a --set of the same key
    // would be silently lost. The first such key in command-line order is the one reported.
    for (const auto& [key, v] : sets)
        if (propellant_owns_key(key))
            throw UsageError(
                std::string("--set ").append(key).append(" and --propellant: the propellant fills ").append(key));
}

HeadlessOptions parse_headless_arguments(const std::vector<std::string>& args)
{
    HeadlessOptions o;
    // The tolerance and the gamma model have defaults in the struct, so their values cannot show
    // whether the option was given. With these flags "--chord-tolerance 0.05" without --stl or
    // --dxf is still refused, although it equals the default.
    bool chord_tolerance_given = false;
    bool gamma_model_given = false;
    read_options(args, o, [&](const std::string& a, auto&& value) {
        if (a == "--figures") {
            o.figures_dir = value();
        } else if (a == "--svg") {
            o.svg = true;
        } else if (a == "--no-figures") {
            o.figures = false;
        } else if (a == "--csv") {
            o.csv = value();
        } else if (a == "--report") {
            o.report = value();
        } else if (a == "--step") {
            o.step = value();
        } else if (a == "--iges") {
            o.iges = value();
        } else if (a == "--thickness") {
            o.thickness_mm = positive_mm(a, value());
        } else if (a == "--step-schema") {
            // Kept in a reference because the text is needed three times, and a second value()
            // would take the next argument.
            const std::string& schema = value();
            if (schema != "ap214" && schema != "ap242")
                throw UsageError("--step-schema takes ap214 or ap242, got \"" + printable_text(schema) + "\"");
            // Assigned for both words, so when the option is repeated the last one counts.
            o.step_ap242 = schema == "ap242";
        } else if (a == "--dxf") {
            o.dxf = value();
        } else if (a == "--dxf-wall") {
            o.dxf_wall = parse_wall_form(value());
        } else if (a == "--dxf-axis") {
            o.dxf_axis = true;
        } else if (a == "--dxf-throat") {
            o.dxf_throat = true;
        } else if (a == "--chord-tolerance") {
            o.chord_tolerance_mm = positive_mm(a, value());
            chord_tolerance_given = true;
        } else if (a == "--stl") {
            o.stl = value();
        } else if (a == "--propellant") {
            o.propellant = value();
        } else if (a == "--of") {
            o.of = number_argument(a, value());
        } else if (a == "--gamma-model") {
            o.gamma_model = parse_gamma_model(value());
            gamma_model_given = true;
        } else if (a == "--list-propellants") {
            o.list_propellants = true;
        } else if (a == "--convergent") {
            // These three short forms add to sets directly, without parse_set_option, so the key
            // names written here must match the store's. Entries stay in command-line order:
            // --convergent followed by --set convergent_section=0 leaves both, the switch first.
            o.sets.emplace_back("convergent_section", Value(true));
        } else if (a == "--chamber-radius") {
            o.sets.emplace_back("chamber_radius", Value(number_argument(a, value())));
        } else if (a == "--convergent-angle") {
            o.sets.emplace_back("convergent_half_angle_deg", Value(number_argument(a, value())));
        } else {
            // read_options turns this false into the unknown option error.
            return false;
        }
        return true;
    });
    // An empty optional means that no thickness was asked for. A thickness beside --dxf alone is
    // refused, since the drawing is not among the outputs it applies to.
    if (o.thickness_mm && !o.step && !o.iges && !o.stl)
        throw UsageError("--thickness applies to --step, --iges or --stl, none given");
    if (o.step_ap242 && !o.step) throw UsageError("--step-schema applies to --step, not given");
    const bool dxf_settings = o.dxf_wall != WallForm::Polyline || o.dxf_axis || o.dxf_throat;
    if (dxf_settings && !o.dxf) throw UsageError("--dxf-wall, --dxf-axis and --dxf-throat need --dxf FILE");
    if (chord_tolerance_given && !o.stl && !o.dxf)
        throw UsageError("--chord-tolerance applies to --stl or --dxf, neither given");
    // Has to follow the loop: it scans the finished sets, including the entries the short forms
    // added.
    check_propellant_options(o.propellant, o.of, gamma_model_given, o.sets);
    return o;
}

std::string headless_usage(const std::string& program)
{
    // The defaults named in this text, such as the 0.05 tolerance and the current folder, are
    // typed out and not taken from HeadlessOptions, so a changed default must be changed here too.
    return "usage: " + program +
           " [--project FILE] [--set KEY=VALUE]... [--figures DIR] [--svg] [--no-figures]\n"
           "       [--record FILE] [--csv FILE] [--report FILE]\n"
           "       [--step FILE] [--iges FILE] [--stl FILE] [--thickness MM] [--step-schema ap214|ap242]\n"
           "       [--dxf FILE [--dxf-wall polyline|spline|dense] [--dxf-axis] [--dxf-throat]]\n"
           "       [--chord-tolerance MM] [--convergent] [--chamber-radius MM] [--convergent-angle DEG]\n"
           "       [--propellant PAIR --of O/F [--gamma-model equilibrium|frozen]] [--list-propellants]\n"
           "       [--help]\n"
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
           "  --stl FILE      the same as a closed binary STL mesh (the gas volume, or with --thickness\n"
           "                  the solid wall), its facets within --chord-tolerance of the round wall\n"
           "  --dxf FILE      the wall contour as a DXF drawing (millimetres, x along the axis)\n"
           "    --dxf-wall polyline|spline|dense   the computed points joined by straight lines (default),\n"
           "                  one cubic spline through them, or the polyline with points of that\n"
           "                  cubic added until each chord is within --chord-tolerance of it\n"
           "    --dxf-axis    the symmetry axis, layer AXIS\n"
           "    --dxf-throat  a line across the throat (the wall's smallest radius), layer THROAT\n"
           "  --chord-tolerance MM   largest distance of a chord from the smooth wall (default 0.05)\n"
           "  --propellant PAIR --of O/F   fill CC_T, R_spec, gamma, mu_0 and T_ref (T_ref = CC_T) with the\n"
           "                  chamber state of the pair (\"LOX/RP-1\", ...) at mixture ratio O/F and the chamber\n"
           "                  pressure CC_P (set it with --set CC_P=PA), after the project and --set; prints\n"
           "                  each key set as \"KEY VALUE\" before the run. The state is interpolated in a table\n"
           "                  made with NASA CEA (equilibrium combustion)\n"
           "    --gamma-model equilibrium|frozen   gamma: equilibrium at the throat (default), or the frozen\n"
           "                  chamber composition's cp/cv\n"
           "  --list-propellants   the pairs and the O/F and pressures their table covers, then exit\n"
           "The geometry exports (--dxf, --step, --iges, --stl) start with the convergent section when\n"
           "convergent_section is on; --convergent, --chamber-radius MM and --convergent-angle DEG are\n"
           "short for --set convergent_section=1, chamber_radius=MM and convergent_half_angle_deg=DEG.\n"
           "--set KEY must be a parameter of the store (n_lines, gamma, TIC, ...); a switch (ideal, TIC,\n"
           "TOP, TOPflow, General_flow, Get_Cf_TIC, Get_Cf_TOP, Boundary_Layer_displacement, optimize_TIC,\n"
           "optimize_TOP, abort, plot_contour, show_*, include_* and the envelope flag) takes 0, 1, true\n"
           "or false. Other values: integers (40), reals (4.75, 1e-05), true/false, null; anything else\n"
           "is text.\n"
           "Exit status: 0 success, 1 calculation or file error (message on stderr, no files\n"
           "written when the calculation fails), 2 usage error.\n";
}

OptimizeOptions parse_optimize_arguments(const std::vector<std::string>& args)
{
    OptimizeOptions o;
    read_options(args, o, [&](const std::string& a, auto&& value) {
        if (a == "--figures") {
            o.figures_dir = value();
        } else if (a == "--no-figures") {
            // Kept as a flag of its own instead of clearing figures_dir: "--no-figures --figures
            // out" would otherwise set the folder again, while writes_figures() tests both.
            o.no_figures = true;
        } else if (a == "--threads") {
            o.threads = parse_thread_count(value());
        } else if (a == "--progress") {
            // Left unset when neither progress option is given, so the caller can still tell "not
            // asked" from an explicit yes or no.
            o.progress = true;
        } else if (a == "--no-progress") {
            o.progress = false;
        } else if (a == "--csv" || a == "--report" || a == "--svg") {
            // Without this branch these three would end as unknown options. It throws before
            // value() is called, so a --csv at the end of the line gets this message and not the
            // one about a needed argument.
            throw UsageError(a + ": the search writes no wall, report or SVG; use --record and --figures");
        } else {
            return false;
        }
        return true;
    });
    // The search has no rules between its options to check here, so the result is returned as
    // read.
    return o;
}

std::string optimize_usage(const std::string& program)
{
    // The clamp and the VANTOREL_THREADS default described here are not applied by the parser: it
    // leaves threads unset, or passes on a count as large as an int can hold.
    return "usage: " + program +
           " [--project FILE] [--set KEY=VALUE]... [--record FILE] [--figures DIR] [--no-figures]\n"
           "       [--threads N] [--progress] [--no-progress] [--help]\n"
           "\n"
           "Searches the design of highest thrust coefficient on the parameter defaults, changed by a\n"
           "project file and --set options (applied in that order), and prints the search's lines:\n"
           "--set optimize_TIC=1 (the default when neither is set) searches exit Mach number and\n"
           "truncation, --set optimize_TOP=1 exit Mach number and the parabola's two wall angles.\n"
           "  --project FILE    apply a project file's values first\n"
           "  --set KEY=VALUE   set a parameter (repeatable, after the project), as in vantorel-headless\n"
           "  --record FILE     the optimum as a JSON object\n"
           "  --figures DIR     optimum_contour.png and search_history.png into DIR (default: no figures)\n"
           "  --no-figures      no figure files, even with --figures\n"
           "  --threads N       evaluate designs on N threads, N >= 1 (default: VANTOREL_THREADS, else all cores)\n"
           "  --progress        a progress line on stderr (the default when stderr is a terminal)\n"
           "  --no-progress     no progress line\n"
           "  --help            this text\n"
           "Threads beyond 4 per core and 256 are clamped; the output is the same for any count.\n"
           "Exit status: 0 success, 1 search or file error (message on stderr; a search that finds no\n"
           "valid design writes nothing), 2 usage error.\n";
}

}  // namespace vantorel
