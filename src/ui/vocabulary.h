#pragma once
// The window's vocabulary: how each parameter key is labelled and explained on screen, which
// keys each parameter tab shows, and the product web site that the Help menu and two hints name.

#include <QString>

#include <array>
#include <string_view>
#include <vector>

namespace vantorel {

struct KeyText {
    std::string_view key;
    std::string_view text;
};

// Label text of a key. A key without an entry is labelled with the key itself.
inline constexpr std::array DISPLAY_NAMES = {
    KeyText{"CC_P", "Combustion Chamber Pressure [Pa]"},
    KeyText{"Env_P", "Ambient Pressure [Pa]"},
    KeyText{"CC_T", "Combustion Chamber Temperature [K]"},
    KeyText{"gamma", "Isentropic Exponent [-]"},
    KeyText{"R_spec", "Specific Gas Constant [J/kgK]"},
    KeyText{"massflow", "Mass Flow Rate [kg/s]"},
    KeyText{"rad_throat", "Throat Radius [mm]"},
    KeyText{"rad_arc", "Initial Arc Radius [mm]"},
    KeyText{"n_lines", "Resolution"},
    KeyText{"Mach_IVL", "Initial Mach Number"},
    KeyText{"Mach_exit", "Exit Mach Number"},
    KeyText{"plot_contour", "Plot contour"},
    KeyText{"show_points", "Show characteristic points"},
    KeyText{"show_point_index", "Show characteristic point index"},
    KeyText{"show_velocity", "Show velocity"},
    KeyText{"show_point_velocity", "Show point velocity"},
    KeyText{"show_temp", "Show temperature"},
    KeyText{"show_point_temp", "Show point temperature"},
    KeyText{"show_pressure", "Show pressure"},
    KeyText{"show_point_pressure", "Show point pressure"},
    KeyText{"show_density", "Show density"},
    KeyText{"show_point_density", "Show point density"},
    KeyText{"theta_max_deg", "Max. wall angle [deg]"},
    KeyText{"theta_exit_deg", "Exit wall angle [deg]"},
    KeyText{"mu_0", "Reference dynamic viscosity [Pa·s]"},
    KeyText{"S", "Sutherland Constant [K]"},
    KeyText{"T_ref", "Reference Temperature [K]"},
    KeyText{"optimization_depth", "Optimization depth"},
    KeyText{"optimization_resolution", "Optimization resolution"},
    KeyText{"opt_geometric_envelope_active", "Geometric boundary condition"},
    KeyText{"opt_geometric_envelope_max_length", "Maximum nozzle length [mm]"},
    KeyText{"opt_geometric_envelope_max_width", "Maximum nozzle width [mm]"},
};

// Where a hint names the product web site, its text holds this marker.
inline constexpr std::string_view SITE_MARKER = "{site}";

// Hint shown on the "ⓘ" of each row. Keys without an entry get no hint.
inline constexpr std::array PARAM_TOOLTIPS = {
    KeyText{"CC_P", "Max. total pressure in the combustion chamber.\nIs used for ideal gas calculations regarding "
                    "density and exit-pressure. \n1 bar = 100000 Pa :) \nValue must be given"},
    KeyText{"Env_P", "Ambient pressure.\nSea level: 101325 Pa. \nValue must be given"},
    KeyText{"CC_T", "Max. total temperature of the combustion gases in the Combustion Chamber. \nValue must be given"},
    KeyText{"gamma", "Isentropic exponent γ = c_p / c_v. \nTypical Values in range of [1.1, 1.7] \nValue must be given"},
    KeyText{"R_spec", "Specific gas constant of the propellant product. \nValue must be given"},
    KeyText{"massflow", "Mass flow rate through the nozzle.\nIf value is 0, massflow will be calculated via local "
                        "density, velocity and Area."},
    KeyText{"rad_throat", "Radius of the nozzle throat. \nValue must be given. \nTIP: Can be calculated through "
                          "critical Area."},
    KeyText{"rad_arc", "Initial radius of the throat arc. \nInitial expansion section in the De-Laval nozzle typically "
                       "has the shape of a circular arc.\nTypical values are between 1 and 2 times the throat radius. "
                       "\nWhen small initial expansion is chosen, please increase the Resolution to avoid errors. "
                       "\nValue must be given."},
    KeyText{"Mach_exit", "Target Mach number at nozzle exit. \nTypical Values in range of [2, 6] \nIf value is 0, Exit "
                         "Mach number will be calculated via 1-D Isentropic relations."},
    KeyText{"Mach_IVL", "Initial Mach number for MoC construction. \nInitial flow velocity higher than Mach=1, applied "
                        "to flow on Sauer-Parabola in nozzle throat. \n Do not choose lower than Ma = 1.1 \nValue must "
                        "be given."},
    KeyText{"n_lines", "Resolution of supersonic flowfield and therefore the nozzle wall geometry. \nResembles the number "
                       "of initial Characteristic lines set on the Sauer-Parabola at the nozzle throat. \nTypical Values "
                       "in range of [20, 120]. \nValue must be given."},
    KeyText{"mu_0", "Reference dynamic viscosity at T₀. \nValues for different gases can be taken from {site} \nValues "
                    "must be given, if Boundary layer calculation are included."},
    KeyText{"S", "Sutherland constant for flow viscosity. \nValues for different gases can be taken from {site} \nValues "
                 "must be given, if Boundary layer calculation are included."},
    KeyText{"T_ref", "Reference Temperature used for Sutherland Viscosity Calculations"},
    KeyText{"max_length_percent", "Maximum nozzle length as percentage of the full ideal contour."},
    KeyText{"max_length", "Absolute maximum allowed nozzle length."},
    KeyText{"max_width", "Maximum allowed nozzle half-width. \nDistance of main axis to outer wall contour."},
    KeyText{"ER", "Target expansion ratio Area exit / Area throat."},
    KeyText{"exit_angle", "Geometric exit angle of the nozzle."},
    KeyText{"theta_max_deg", "Maximum Wall angle (defines initial expansion). \nTypical values in range of [30°, 45°] "
                             "\nValue must be given."},
    KeyText{"theta_exit_deg", "Wall angle at Nozzle exit (defines flow direction at Exit) \nTypical values in range of "
                              "[0°, 15°] \nValue must be given."},
    KeyText{"optimization_depth",
            "Defines, how many iterations the optimization algorithm uses. \nTypical values in range of [1, 3] "
            "\n\nExample: \nOptimization Depth = 3 \n1st iteration: Mach Distribution = [2, 7] \nOptimium found at Mach "
            "Exit = 4 \n2nd iteration: Mach Distribution = [3.2, 4.8] \nOptimum found at Mach Exit = 4.2 \n3rd "
            "iteration: Mach Distribution = [4.15, 4.25] \nOptimum found at Mach Exit = 4.23 \n\nValue must be given."},
    KeyText{"optimization_resolution",
            "Defines the number of variables each parameter interval consists of. \nTypical values in range of [5, 12] "
            "\n\nExample:\nOptimization Resolution = 6 -> Exit Mach Numbers = [2, 3, 4, 5, 6, 7] \nOptimization "
            "Resolution = 11 -> Exit Mach Numbers = [2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7]\n\nValue must be "
            "given."},
    KeyText{"opt_geometric_envelope_active", "Activate Maximum Geometric Envelope to restrict Nozzle Size."},
    KeyText{"opt_geometric_envelope_max_length", "Absolute maximum allowed nozzle length."},
    KeyText{"opt_geometric_envelope_max_width",
            "Maximum allowed nozzle half-width. \nDistance of main axis to outer wall contour."},
    KeyText{"Mach_distribution", "Defines the range of Exit Mach numbers used in the first optimization loop. "
                                 "\nTypical values: (3) -> (7)\nValues must be given."},
    KeyText{"truncation_distribution", "Defines the range of truncation percentage used in the first optimization "
                                       "loop. \nTypical values: (10) -> (100)\nValues must be given."},
    KeyText{"theta_initial", "Defines the range of maximum wall angle used in the first optimization loop for TOP "
                             "method. \nTypical values: (30) -> (45)\nValues must be given."},
    KeyText{"theta_exit", "Defines the range of Exit wall angle used in the first optimization loop. \nTypical values: "
                          "(0) -> (8)\nValues must be given."},
    KeyText{"opt_recentre_on_edge",
            "When the best design of a level lies on the edge of a variable's grid, the next level centres that "
            "variable's grid on it without narrowing (within the physical limits). \nLets the search leave a "
            "first-pass range that misses the optimum. Off: every level narrows around the best design."},
    KeyText{"include_summerfield_criterion",
            "Summerfield criterion can be applied to rule out nozzle geometries where flow separation at the Nozzle "
            "exit is likely. \nThe Criterion (Exit-Pressure / Ambient-Pressure = 0.4) is chosen."},
    KeyText{"include_blasius_boundary_layer",
            "Blasius Boundary Layer Calculation including both displacement thickness and performance loss through "
            "shear stresses \nLaminar Flow is assumed throughout the nozzle "},
};

struct ParameterGroup {
    std::string_view title;
    std::vector<std::string_view> keys;
};

// The parameter tabs after "Calculation Parameters", in order. "Flow Properties" appends the
// viscosity rows to its keys; the "Plot" tab is laid out by its own rule (PLOT_LEFT_KEYS,
// PLOT_QUANTITIES) and takes only its title from here.
extern const std::array<ParameterGroup, 3> PARAMETER_GROUPS;
inline constexpr std::array<std::string_view, 3> VISCOSITY_KEYS = {"mu_0", "S", "T_ref"};
inline constexpr std::array<std::string_view, 3> PLOT_LEFT_KEYS = {"plot_contour", "show_points", "show_point_index"};

// A flow quantity of the "Plot" tab: its main switch and the switch of its point values.
struct PlotQuantity {
    std::string_view main_key;
    std::string_view point_key;
};
inline constexpr std::array<PlotQuantity, 4> PLOT_QUANTITIES = {
    PlotQuantity{"show_velocity", "show_point_velocity"},
    PlotQuantity{"show_temp", "show_point_temp"},
    PlotQuantity{"show_pressure", "show_point_pressure"},
    PlotQuantity{"show_density", "show_point_density"},
};

// The rows of "Calculation Parameters" for each method (the same for all three).
struct MethodParams {
    std::string_view method;
    std::array<std::string_view, 3> keys;
};
inline constexpr std::array<MethodParams, 3> CALC_PARAMS_BY_METHOD = {
    MethodParams{"Ideal Nozzle", {"n_lines", "Mach_exit", "Mach_IVL"}},
    MethodParams{"TIC", {"n_lines", "Mach_exit", "Mach_IVL"}},
    MethodParams{"TOP", {"n_lines", "Mach_exit", "Mach_IVL"}},
};

// The truncation criteria of the TIC method, in the order of their rows.
inline constexpr std::array TIC_CRITERIA = {
    KeyText{"max_length_percent", "Max Length [% of MoC]"},
    KeyText{"max_length", "Max Nozzle Length [mm]"},
    KeyText{"max_width", "Max Nozzle Width [mm]"},
    KeyText{"ER", "Expansion Ratio"},
    KeyText{"exit_angle", "Nozzle Exit Angle [°]"},
};

// The wall-angle rows that the TOP method appends to "Geometry".
inline constexpr std::array<std::string_view, 2> TOP_ANGLE_KEYS = {"theta_max_deg", "theta_exit_deg"};

// The product web site, without a trailing slash: VANTOREL_SITE_URL when set, else the
// built-in address.
inline constexpr std::string_view DEFAULT_SITE_URL = "https://www.vantorel.com";
QString product_site_url();

QString display_name(std::string_view key);
// The hint of a key with the site address filled in; empty when the key has none.
QString param_tooltip(std::string_view key);
// The rows of "Calculation Parameters" for a method name (the ideal nozzle's for an unknown one).
const std::array<std::string_view, 3>& calc_params_for(std::string_view method);

}  // namespace vantorel
