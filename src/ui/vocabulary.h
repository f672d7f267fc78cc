#pragma once
// The window's vocabulary: how each parameter key is labelled and explained on screen (from
// the parameter table), which keys each parameter tab shows, and the product web site that the
// Help menu and two hints name.

#include <QString>

#include <array>
#include <string_view>
#include <vector>

namespace vantorel {

struct KeyText {
    std::string_view key;
    std::string_view text;
};

// Where a hint names the product web site, its text holds this marker.
inline constexpr std::string_view SITE_MARKER = "{site}";

// A first-pass range of the search: the store keys `<pair>_from` and `<pair>_to`, the key of
// the quantity it spans (the range's row carries that key's label, so that one quantity has
// one label on every page), and one hint for the pair (a store key's own label and hint are
// those of its row in the parameter table).
struct RangePair {
    std::string_view pair;
    std::string_view quantity;
    std::string_view hint;
};
inline constexpr std::array RANGE_PAIRS = {
    RangePair{"Mach_distribution", "Mach_exit",
              "Defines the range of exit Mach numbers used in the first optimization loop. "
              "\nTypical values: (3) -> (7)\nValues must be given."},
    RangePair{"truncation_distribution", "max_length_percent",
              "Defines the range of truncation percentage used in the first optimization "
              "loop. \nTypical values: (10) -> (100)\nValues must be given."},
    RangePair{"theta_initial", "theta_max_deg",
              "Defines the range of maximum wall angle used in the first optimization loop for TOP "
              "method. \nTypical values: (30) -> (45)\nValues must be given."},
    RangePair{"theta_exit", "theta_exit_deg",
              "Defines the range of exit wall angle used in the first optimization loop. \nTypical values: "
              "(0) -> (8)\nValues must be given."},
};
// The range pair of that name; the program names only pairs of the table.
const RangePair& range_pair(std::string_view pair);

struct ParameterGroup {
    std::string_view title;
    std::vector<std::string_view> keys;
};

// The parameter tabs after "Calculation", in order. "Flow" appends the
// viscosity rows to its keys; the "Plot" tab is laid out by its own rule (PLOT_LEFT_KEYS,
// PLOT_QUANTITIES) and takes only its title from here.
extern const std::array<ParameterGroup, 3> PARAMETER_GROUPS;
inline constexpr std::array<std::string_view, 3> VISCOSITY_KEYS = {"mu_0", "S", "T_ref"};
inline constexpr std::array<std::string_view, 4> PLOT_LEFT_KEYS = {"plot_contour", "show_points", "show_point_index",
                                                                   "show_isolines"};

// A flow quantity the net points can be coloured by, as the "Plot" tab offers it: its name,
// the switch that colours by it and the switch of its value labels. The figures colour by the
// first quantity switched on, in this order.
struct PlotQuantity {
    std::string_view name;
    std::string_view main_key;
    std::string_view point_key;
};
inline constexpr std::array<PlotQuantity, 5> PLOT_QUANTITIES = {
    PlotQuantity{"Mach number", "show_mach", "show_point_mach"},
    PlotQuantity{"Velocity", "show_velocity", "show_point_velocity"},
    PlotQuantity{"Temperature", "show_temp", "show_point_temp"},
    PlotQuantity{"Pressure", "show_pressure", "show_point_pressure"},
    PlotQuantity{"Density", "show_density", "show_point_density"},
};

// The rows of "Calculation" for each method (the same for all three).
struct MethodParams {
    std::string_view method;
    std::array<std::string_view, 3> keys;
};
inline constexpr std::array<MethodParams, 3> CALC_PARAMS_BY_METHOD = {
    MethodParams{"Ideal Nozzle", {"n_lines", "Mach_exit", "Mach_IVL"}},
    MethodParams{"TIC", {"n_lines", "Mach_exit", "Mach_IVL"}},
    MethodParams{"TOP", {"n_lines", "Mach_exit", "Mach_IVL"}},
};

// The truncation criteria of the TIC method, in the order of their rows, with their labels
// from the parameter table.
extern const std::array<KeyText, 5> TIC_CRITERIA;

// The wall-angle rows that the TOP method appends to "Geometry".
inline constexpr std::array<std::string_view, 2> TOP_ANGLE_KEYS = {"theta_max_deg", "theta_exit_deg"};

// The product web site, without a trailing slash: VANTOREL_SITE_URL when set, else the
// built-in address.
inline constexpr std::string_view DEFAULT_SITE_URL = "https://www.vantorel.com";
QString product_site_url();

// The label of a key's row (the parameter table's); for an end of a search range, the label of
// its quantity and which end it is; the key itself when it has none.
QString display_name(std::string_view key);
// The hint of a key (or of a pair of range keys) with the site address filled in; empty when
// the key has none.
QString param_tooltip(std::string_view key);
// The rows of "Calculation" for a method name (the ideal nozzle's for an unknown one).
const std::array<std::string_view, 3>& calc_params_for(std::string_view method);

}  // namespace vantorel
