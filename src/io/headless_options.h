#pragma once
// Command-line options of the headless entries: the calculation (vantorel-headless) and the
// design search (vantorel-optimize).

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"
#include "io/dxf.h"
#include "io/propellants.h"

namespace vantorel {

struct HeadlessOptions {
    std::optional<std::filesystem::path> project;     // --project FILE
    std::vector<std::pair<std::string, Value>> sets;  // --set KEY=VALUE, in order
    std::filesystem::path figures_dir = ".";          // --figures DIR
    bool svg = false;                                 // --svg
    bool figures = true;                              // --no-figures turns off
    std::optional<std::filesystem::path> record;      // --record FILE
    std::optional<std::filesystem::path> csv;         // --csv FILE
    std::optional<std::filesystem::path> report;      // --report FILE
    // CAD models of the revolved wall: the inner surface, or a solid wall when a thickness
    // is given.
    std::optional<std::filesystem::path> step;  // --step FILE
    std::optional<std::filesystem::path> iges;  // --iges FILE
    std::optional<double> thickness_mm;         // --thickness MM (above zero)
    bool step_ap242 = false;                    // --step-schema ap214|ap242
    // The wall as a DXF drawing.
    std::optional<std::filesystem::path> dxf;  // --dxf FILE
    WallForm dxf_wall = WallForm::Polyline;    // --dxf-wall polyline|spline|dense
    bool dxf_axis = false;                     // --dxf-axis
    bool dxf_throat = false;                   // --dxf-throat
    double chord_tolerance_mm = 0.05;          // --chord-tolerance MM, for --dxf dense and --stl
    std::optional<std::filesystem::path> stl;  // --stl FILE
    // The chamber state of a propellant pair at the store's CC_P, filled in after the --set
    // options.
    std::optional<std::string> propellant;                   // --propellant PAIR
    std::optional<double> of;                                // --of O/F
    GammaModel gamma_model = GammaModel::EquilibriumThroat;  // --gamma-model equilibrium|frozen
    bool list_propellants = false;                           // --list-propellants
    bool help = false;                                       // --help
};

// --convergent, --chamber-radius MM and --convergent-angle DEG are --set convergent_section=1,
// chamber_radius=MM and convergent_half_angle_deg=DEG, in their place among the --set options.
//

// Throws UsageError (io/set_option.h) for an unknown option, a missing argument or a
// --set that parse_set_option refuses (malformed, an unknown key, a switch given another
// value than 0, 1, true or false), a --thickness that is not a number above zero, a
// --step-schema other than ap214 or ap242, and a --thickness or --step-schema without a CAD
// file to apply to; --propellant without --of or the other way round, --gamma-model without
// --propellant or with another word than equilibrium or frozen, an --of that is not a number,
// and a --set of a key the propellant fills (all but CC_P, which it reads). Messages show the arguments with control
// characters escaped.
HeadlessOptions parse_headless_arguments(const std::vector<std::string>& args);

// The usage text printed by --help.
std::string headless_usage(const std::string& program);

// Option readers every entry shares. Each throws UsageError, its message showing the argument
// with control characters escaped:
// - a --threads count: the whole text a number of at least 1 (a number too large for an int
//   still asks for "many"; the search clamps it, optimization_threads);
int parse_thread_count(const std::string& text);
// - the number an option takes, as --set reads numbers;
double number_argument(const std::string& option, const std::string& text);
// - a --gamma-model word: equilibrium or frozen;
GammaModel parse_gamma_model(const std::string& text);
// - --propellant and --of go together, --gamma-model needs --propellant, and no --set writes a
//   key the propellant fills (all but CC_P, which it reads).
void check_propellant_options(const std::optional<std::string>& propellant, const std::optional<double>& of,
                              bool gamma_model_given, const std::vector<std::pair<std::string, Value>>& sets);

// Refuses a --figures folder that names something other than a folder (FileError), before a
// run or study whose figures could then not be written; a missing folder is made later.
void check_figure_folder(const std::filesystem::path& dir);

// The design search writes no figures unless asked: its figures are those of the optimum and
// of the search's history, not of a calculation the store describes.
struct OptimizeOptions {
    std::optional<std::filesystem::path> project;      // --project FILE
    std::vector<std::pair<std::string, Value>> sets;   // --set KEY=VALUE, in order
    std::optional<std::filesystem::path> record;       // --record FILE
    std::optional<std::filesystem::path> figures_dir;  // --figures DIR
    bool no_figures = false;                           // --no-figures, whatever the order
    std::optional<int> threads;                        // --threads N, at least 1
    std::optional<bool> progress;                      // --progress / --no-progress, the last given
    bool help = false;                                 // --help

    bool writes_figures() const { return figures_dir && !no_figures; }
};

// As parse_headless_arguments; also refuses a --threads value that is not a whole number of
// at least 1, and names the options of the calculation entry the search has no use for.
OptimizeOptions parse_optimize_arguments(const std::vector<std::string>& args);

std::string optimize_usage(const std::string& program);

}  // namespace vantorel
