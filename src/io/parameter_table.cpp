#include "io/parameter_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/format.h"

namespace vantorel {

bool AcceptedRange::accepts(double x) const
{
    if (!std::isfinite(x)) return false;
    if (or_zero && x == 0.0) return true;
    switch (rule) {
    case Rule::None:
    case Rule::Number: return true;
    case Rule::Interval: return (open_below ? x > lower : x >= lower) && (open_above ? x < upper : x <= upper);
    case Rule::Whole: return x == std::floor(x) && x >= lower && x <= upper;
    }
    return false;
}

namespace {

std::string bound(double x) { return format_general(x); }

}  // namespace

std::string AcceptedRange::in_words() const
{
    if (rule == Rule::Whole) return "it must be a whole number from " + bound(lower) + " to " + bound(upper);
    std::string words = "it must be a number";
    if (rule == Rule::Interval) {
        // An end at infinity is no bound: "greater than 0" says all there is.
        std::string ends;
        if (std::isfinite(lower)) ends = (open_below ? "greater than " : "at least ") + bound(lower);
        if (std::isfinite(upper))
            ends += (ends.empty() ? "" : " and ") + std::string(open_above ? "less than " : "at most ") + bound(upper);
        if (!ends.empty()) words = "it must be " + ends;
    }
    return or_zero ? words + ", or 0" : words;
}

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr AcceptedRange any_number() { return {.rule = AcceptedRange::Rule::Number}; }
constexpr AcceptedRange whole(double lo, double hi)
{
    return {.rule = AcceptedRange::Rule::Whole, .lower = lo, .upper = hi};
}
// [lo, hi], (lo, hi], [lo, hi) and (lo, hi).
constexpr AcceptedRange closed(double lo, double hi)
{
    return {.rule = AcceptedRange::Rule::Interval, .lower = lo, .upper = hi};
}
constexpr AcceptedRange open_closed(double lo, double hi)
{
    return {.rule = AcceptedRange::Rule::Interval, .lower = lo, .upper = hi, .open_below = true};
}
constexpr AcceptedRange closed_open(double lo, double hi)
{
    return {.rule = AcceptedRange::Rule::Interval, .lower = lo, .upper = hi, .open_above = true};
}
constexpr AcceptedRange open_open(double lo, double hi)
{
    return {.rule = AcceptedRange::Rule::Interval, .lower = lo, .upper = hi, .open_below = true, .open_above = true};
}
// Any finite number above lo.
constexpr AcceptedRange above(double lo) { return open_closed(lo, kInfinity); }
constexpr AcceptedRange or_zero(AcceptedRange r)
{
    r.or_zero = true;
    return r;
}

constexpr double kDefaultThroatRadius = 261.0;  // mm

// Upper bounds. Each is far beyond any rocket, and small enough that every relation of the
// calculations stays finite with every other input at its own bound. The texts of the rows
// name the bounds as they are written here.

// A monatomic gas has 5/3, the largest ratio of specific heats of any ideal gas; 2 accepts
// every real exhaust and a hand-rounded 5/3.
constexpr double kMaxGamma = 2.0;
// The isentropic area and pressure ratios grow fastest as gamma approaches 1, like
// exp(M^2 / 2), and overflow a double near Mach 37.7. At Mach 20 they stay below 1e87 for
// every gamma above 1 (1e10 at gamma 1.2), which leaves room for products with pressures and
// areas and for a search whose narrowed Mach span reaches past its upper end. Rockets leave
// the nozzle at Mach 3 to 6; hypersonic test facilities reach about 18.
constexpr double kMaxMach = 20.0;
// About 30 times the highest chamber pressure flown (some 30 MPa). Ambient pressures share
// the bound, so that every accepted ambient pressure has accepted chamber pressures above it.
constexpr double kMaxPressure = 1e9;  // Pa
// Chemical rockets burn at 3000 to 4000 K; beyond some 1e4 K the gas ionises and the ideal-gas
// relations here no longer describe it. The Sutherland temperatures share the bound (their
// constants lie between about 100 and 1100 K for real gases).
constexpr double kMaxTemperature = 1e4;  // K
// The universal gas constant over 1 g/mol: no gas is lighter than atomic hydrogen (8249).
constexpr double kMaxGasConstant = 8314.5;  // J/(kg K)
// The largest throats built have radii below 1 m; 100 m keeps throat areas times pressures
// below 1e14 N.
constexpr double kMaxRadius = 1e5;  // mm
// About 50 times the propellant flow of the largest booster (some 2e4 kg/s for all engines).
constexpr double kMaxMassflow = 1e6;  // kg/s
// Largest resolution accepted: a construction needs about 700 bytes per n_lines^2 (peak
// resident memory of the headless entry: 447 MB at n_lines 800), so 1000 stays below 1 GB
// per construction, also with a search evaluating several designs at once.
constexpr int kMaxLines = 1000;
// Vacuum engines reach expansion ratios near 300; Mach 20 at gamma 1.4 needs 1.5e4. The exit
// radius sqrt(epsilon) rad_throat stays within 3.2e7 mm.
constexpr double kMaxExpansionRatio = 1e5;
// Gases stay below 2e-4 Pa s up to 1e4 K (air at 3000 K: some 8e-5 Pa s); a reference
// viscosity above 1e-3 Pa s describes a liquid, and the displacement thickness grows with its
// square root until the corrected wall leaves the nozzle.
constexpr double kMaxViscosity = 1e-3;  // Pa s

// Quantities that more than one key holds: one label each, wherever the window shows them
// (the TIC criterion, the parabola's angle, the search's envelope).
constexpr std::string_view kMaxWallAngle = "Maximum wall angle [°]";
constexpr std::string_view kExitWallAngle = "Exit wall angle [°]";
constexpr std::string_view kMaxNozzleLength = "Maximum nozzle length [mm]";
// The largest wall radius, from the axis to the wall ("width" in the keys).
constexpr std::string_view kMaxNozzleRadius = "Maximum nozzle radius [mm]";

// Integers are written as `int`, reals with a decimal point, flags as bool: the literal's
// type is the key's kind.
const std::vector<ParameterRow>& rows()
{
    static const std::vector<ParameterRow> table = {
        // Method and stage switches
        {.key = "abort", .value = false},
        {.key = "ideal", .value = 1},
        {.key = "TIC", .value = 0},
        {.key = "TOP", .value = 0},
        {.key = "TOPflow", .value = 0},
        {.key = "General_flow", .value = 0},
        {.key = "Get_Cf_TIC", .value = 0},
        {.key = "Get_Cf_TOP", .value = 0},
        {.key = "Boundary_Layer_displacement", .value = 0},
        {.key = "optimize_TIC", .value = 0},
        {.key = "optimize_TOP", .value = 0},
        // Gas, chamber and geometry
        {.key = "CC_P",
         .value = 20600000.0,  // Pa, chamber total pressure
         .range = open_closed(0.0, kMaxPressure),
         .accepted = "the chamber pressure must lie in (0, 1e+09] Pa",
         .label = "Chamber pressure [Pa]",
         .hint = "Max. total pressure in the combustion chamber.\nIs used for ideal gas calculations regarding "
                 "density and exit-pressure. \n1 bar = 100000 Pa :) \nValue must be given"},
        {.key = "Env_P",
         .value = 101325.0,  // Pa, ambient pressure
         .range = closed(0.0, kMaxPressure),
         .accepted = "the ambient pressure must lie in [0, 1e+09] Pa",
         .label = "Ambient pressure [Pa]",
         .hint = "Ambient pressure.\nSea level: 101325 Pa. \nValue must be given"},
        {.key = "CC_T",
         .value = 3573.0,  // K, chamber total temperature
         .range = open_closed(0.0, kMaxTemperature),
         .accepted = "the chamber temperature must lie in (0, 10000] K",
         .label = "Chamber temperature [K]",
         .hint = "Max. total temperature of the combustion gases in the Combustion Chamber. \nValue must be given"},
        {.key = "gamma",
         .value = 1.2,  // isentropic exponent
         .range = open_closed(1.0, kMaxGamma),
         .accepted = "the isentropic exponent must lie in (1, 2]",
         .label = "Isentropic exponent γ [-]",
         .hint = "Isentropic exponent γ = c_p / c_v. \nTypical Values in range of [1.1, 1.7] \nValue must be given"},
        {.key = "R_spec",
         .value = 461.52,  // J/(kg K)
         .range = open_closed(0.0, kMaxGasConstant),
         .accepted = "the gas constant must lie in (0, 8314.5] J/(kg K)",
         .label = "Specific gas constant [J/(kg·K)]",
         .hint = "Specific gas constant of the propellant product. \nValue must be given"},
        {.key = "massflow",
         .value = 0.0,  // kg/s; 0 = from the throat state
         .range = closed(0.0, kMaxMassflow),
         .accepted = "the mass flow must lie in [0, 1e+06] kg/s (0: from the throat)",
         .label = "Mass flow [kg/s]",
         .hint = "Mass flow rate through the nozzle.\nIf value is 0, massflow will be calculated via local "
                 "density, velocity and Area."},
        {.key = "g_0",
         .value = 9.80665,  // m/s^2
         .range = above(0.0),
         .accepted = "standard gravity must be positive"},
        {.key = "rad_throat",
         .value = kDefaultThroatRadius,  // mm
         .range = open_closed(0.0, kMaxRadius),
         .accepted = "the throat radius must lie in (0, 1e+05] mm",
         .label = "Throat radius [mm]",
         .hint = "Radius of the nozzle throat. \nValue must be given. \nTIP: Can be calculated through "
                 "critical Area."},
        {.key = "rad_arc",
         .value = 1.5 * kDefaultThroatRadius,  // mm, throat arc radius
         .range = open_closed(0.0, kMaxRadius),
         .accepted = "the throat-arc radius must lie in (0, 1e+05] mm",
         .label = "Throat arc radius [mm]",
         .hint = "Initial radius of the throat arc. \nInitial expansion section in the De-Laval nozzle typically "
                 "has the shape of a circular arc.\nTypical values are between 1 and 2 times the throat radius. "
                 "\nWhile the link beside the field is on, the arc radius follows the throat radius at the ratio "
                 "of the two; a typed arc radius sets a new ratio. "
                 "\nWhen small initial expansion is chosen, please increase the resolution to avoid errors. "
                 "\nValue must be given."},
        // Method-of-characteristics numerics
        {.key = "n_lines",
         .value = 40,
         .range = whole(2, kMaxLines),
         .accepted = "the resolution must be a whole number from 2 to 1000",
         .label = "Resolution (characteristics) [-]",
         .hint = "Resolution of supersonic flowfield and therefore the nozzle wall geometry. \nResembles the number "
                 "of initial Characteristic lines set on the Sauer-Parabola at the nozzle throat. \nTypical Values "
                 "in range of [20, 120]. \nValue must be given."},
        {.key = "delta", .value = 1, .range = whole(0, 1), .accepted = "delta must be 1 (axisymmetric) or 0 (planar)"},
        {.key = "Mach_IVL",
         .value = 1.1,
         .range = above(1.0),
         .accepted = "the Mach number of the initial value line must exceed 1",
         .label = "Initial Mach number [-]",
         .hint = "Initial Mach number for MoC construction. \nInitial flow velocity higher than Mach=1, applied "
                 "to flow on Sauer-Parabola in nozzle throat. \n Do not choose lower than Ma = 1.1 \nValue must "
                 "be given."},
        {.key = "loop_numb",
         .value = 10,
         .range = whole(1, 1000000),
         .accepted = "the number of unit-process iterations must be a whole number of 1 or more"},
        {.key = "Error_tolerance",
         .value = 1e-05,
         .range = above(0.0),
         .accepted = "the iteration tolerance must be positive"},
        {.key = "Mach_exit",
         .value = 4.75,  // 0 = from the pressure ratio
         .range = or_zero(closed(1.0, kMaxMach)),
         .accepted = "the exit Mach number must lie in [1, 20] (0: from the pressures)",
         .label = "Exit Mach number [-]",
         .hint = "Target Mach number at nozzle exit. \nTypical Values in range of [2, 6] \nIf value is 0, Exit "
                 "Mach number will be calculated via 1-D Isentropic relations."},
        // Contour variants
        {.key = "epsilon",
         .value = false,  // TOP expansion ratio; false = from the exit Mach number
         .range = or_zero(open_closed(1.0, kMaxExpansionRatio)),
         .accepted = "the expansion ratio must lie in (1, 1e+05] (false or 0: from the exit Mach number)"},
        // Wall angles of the parabola; where the flow field may take them from its angle
        // table, no value is accepted too (decided where the stages are checked).
        {.key = "theta_max_deg",
         .value = 33.0,  // degrees
         .range = open_open(0.0, 90.0),
         .accepted = "the initial wall angle must lie in (0, 90) degrees",
         .label = kMaxWallAngle,
         .hint = "Maximum Wall angle (defines initial expansion). \nTypical values in range of [30°, 45°] "
                 "\nValue must be given."},
        {.key = "theta_exit_deg",
         .value = 0.0,  // degrees
         .range = closed_open(0.0, 90.0),
         .accepted = "the exit wall angle must lie in [0, 90) degrees",
         .label = kExitWallAngle,
         .hint = "Wall angle at Nozzle exit (defines flow direction at Exit) \nTypical values in range of "
                 "[0°, 15°] \nValue must be given."},
        // The truncation criteria of a TIC: 0 leaves a criterion unused.
        {.key = "max_length",
         .value = 0,  // mm
         .range = any_number(),
         .accepted = "a number is needed",
         .label = kMaxNozzleLength,
         .hint = "Absolute maximum allowed nozzle length."},
        // A cut is a share of the ideal contour's length: beyond 100 % there is no wall to keep.
        {.key = "max_length_percent",
         .value = 20,
         .range = or_zero(open_closed(0.0, 100.0)),
         .accepted = "the truncation must lie in (0, 100] % of the ideal contour's length (0: not used)",
         .label = "Length [% of ideal contour]",
         .hint = "Maximum nozzle length as percentage of the full ideal contour."},
        {.key = "ER",
         .value = 0,
         .range = any_number(),
         .accepted = "a number is needed",
         .label = "Expansion ratio [-]",
         .hint = "Target expansion ratio Area exit / Area throat."},
        {.key = "max_width",
         .value = 0,  // mm
         .range = any_number(),
         .accepted = "a number is needed",
         .label = kMaxNozzleRadius,
         .hint = "Maximum allowed nozzle half-width. \nDistance of main axis to outer wall contour."},
        {.key = "exit_angle",
         .value = 0,  // degrees
         .range = any_number(),
         .accepted = "a number is needed",
         .label = kExitWallAngle,
         .hint = "Geometric exit angle of the nozzle."},
        // Convergent section: the wall from the chamber to the throat that the exports of the
        // complete profile put before the designed wall. A 0 radius follows the throat radius.
        {.key = "convergent_section",
         .value = false,
         .label = "Convergent section",
         .hint = "Put the convergent section before the designed wall in the exports of the complete profile "
                 "(STL).\nFrom the chamber: an arc that turns the wall from axial to the cone angle, a straight "
                 "cone, then the throat arc, all tangent."},
        {.key = "chamber_radius",
         .value = 0.0,  // mm; 0 = 2 x the throat radius
         .range = or_zero(open_closed(0.0, kMaxRadius)),
         .accepted = "the chamber radius must lie in (0, 1e+05] mm (0: twice the throat radius)",
         .label = "Chamber radius [mm]",
         .hint = "Radius of the combustion chamber where the convergent section starts. \nMust exceed the throat "
                 "radius by more than the two arcs drop. \nIf value is 0, twice the throat radius is used."},
        {.key = "convergent_half_angle_deg",
         .value = 30.0,  // degrees
         .range = open_open(0.0, 90.0),
         .accepted = "the convergent half angle must lie in (0, 90) degrees",
         .label = "Convergent half angle [°]",
         .hint = "Half angle of the straight cone between the chamber and the throat. \nTypical values in range "
                 "of [20°, 45°]"},
        {.key = "convergent_throat_arc_radius",
         .value = 0.0,  // mm; 0 = 1.5 x the throat radius
         .range = or_zero(open_closed(0.0, kMaxRadius)),
         .accepted = "the upstream throat-arc radius must lie in (0, 1e+05] mm (0: 1.5 times the throat radius)",
         .label = "Upstream throat arc radius [mm]",
         .hint = "Radius of the arc that turns the convergent wall back to axial at the throat. \nTypical values "
                 "are between 1 and 2 times the throat radius. \nIf value is 0, 1.5 times the throat radius is "
                 "used."},
        {.key = "chamber_arc_radius",
         .value = 0.0,  // mm; 0 = the throat radius
         .range = or_zero(open_closed(0.0, kMaxRadius)),
         .accepted = "the chamber-arc radius must lie in (0, 1e+05] mm (0: the throat radius)",
         .label = "Chamber arc radius [mm]",
         .hint = "Radius of the arc that turns the wall from the chamber into the cone. \nIf value is 0, the "
                 "throat radius is used."},
        // Boundary layer
        {.key = "include_blasius_boundary_layer",
         .value = false,
         .hint = "Blasius Boundary Layer Calculation including both displacement thickness and performance loss "
                 "through shear stresses \nLaminar Flow is assumed throughout the nozzle "},
        {.key = "mu_0",
         .value = 1.12e-05,  // Pa s, Sutherland reference viscosity
         .range = open_closed(0.0, kMaxViscosity),
         .accepted = "the reference viscosity must lie in (0, 0.001] Pa s",
         .label = "Reference viscosity [Pa·s]",
         .hint = "Reference dynamic viscosity at T₀. \nValues for different gases can be taken from {site} "
                 "\nValues must be given, if Boundary layer calculation are included."},
        {.key = "S",
         .value = 1064.0,  // K, Sutherland constant
         .range = closed(0.0, kMaxTemperature),
         .accepted = "the Sutherland constant must lie in [0, 10000] K",
         .label = "Sutherland constant [K]",
         .hint = "Sutherland constant for flow viscosity. \nValues for different gases can be taken from {site} "
                 "\nValues must be given, if Boundary layer calculation are included."},
        {.key = "T_ref",
         .value = 350.0,  // K
         .range = open_closed(0.0, kMaxTemperature),
         .accepted = "the reference temperature must lie in (0, 10000] K",
         .label = "Reference temperature [K]",
         .hint = "Reference Temperature used for Sutherland Viscosity Calculations"},
        // The propellant that filled the gas keys (CC_P, CC_T, R_spec, gamma, mu_0, T_ref); the
        // calculations read those keys only. An empty pair: the gas keys are the user's own.
        {.key = "propellant",
         .value = "",
         .hint = "Oxidiser/fuel pair whose chamber state filled the gas values.\nEmpty when they were typed."},
        {.key = "propellant_OF",
         .value = 0.0,  // oxidiser mass over fuel mass
         .label = "Mixture ratio (oxidiser/fuel) [-]",
         .hint = "Mass flow of oxidiser over mass flow of fuel."},
        {.key = "propellant_gamma_model",
         .value = "equilibrium",  // or "frozen"
         .hint = "equilibrium: the equilibrium isentropic exponent at the throat, where the mass flow is set."
                 "\nfrozen: c_p/c_v of the chamber gas, its composition fixed from the chamber on."},
        {.key = "propellant_exact",
         .value = false,  // the state came from CEA itself rather than the program's table
         .label = "Exact chamber state",
         .hint = "Compute the chamber state with NASA CEA (the Python package rocketcea, installed by "
                 "scripts/setup --cea) instead of interpolating the program's table."},
        // Optimization
        {.key = "include_summerfield_criterion",
         .value = false,
         .hint = "Summerfield criterion can be applied to rule out nozzle geometries where flow separation at the "
                 "Nozzle exit is likely. \nThe Criterion (Exit-Pressure / Ambient-Pressure = 0.4) is chosen."},
        {.key = "optimization_depth",
         .value = 3,
         .range = whole(1, 1000),
         .accepted = "the search depth must be a whole number of 1 or more",
         .label = "Optimization depth [-]",
         .hint = "Defines, how many iterations the optimization algorithm uses. \nTypical values in range of [1, 3] "
                 "\n\nExample: \nOptimization Depth = 3 \n1st iteration: Mach Distribution = [2, 7] \nOptimium found "
                 "at Mach Exit = 4 \n2nd iteration: Mach Distribution = [3.2, 4.8] \nOptimum found at Mach Exit = 4.2 "
                 "\n3rd iteration: Mach Distribution = [4.15, 4.25] \nOptimum found at Mach Exit = 4.23 \n\nValue "
                 "must be given."},
        {.key = "optimization_resolution",
         .value = 7,
         .range = whole(1, 1000),
         .accepted = "the search resolution must be a whole number of 1 or more",
         .label = "Optimization resolution [-]",
         .hint = "Defines the number of variables each parameter interval consists of. \nTypical values in range of "
                 "[5, 12] \n\nExample:\nOptimization Resolution = 6 -> Exit Mach Numbers = [2, 3, 4, 5, 6, 7] "
                 "\nOptimization Resolution = 11 -> Exit Mach Numbers = [2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, "
                 "7]\n\nValue must be given."},
        {.key = "opt_geometric_envelope_active",
         .value = false,
         .label = "Geometric boundary condition",
         .hint = "Activate Maximum Geometric Envelope to restrict Nozzle Size."},
        {.key = "opt_geometric_envelope_max_length",
         .value = 1000,  // mm
         .range = above(0.0),
         .accepted = "the envelope length must be positive",
         .label = kMaxNozzleLength,
         .hint = "Absolute maximum allowed nozzle length."},
        {.key = "opt_geometric_envelope_max_width",
         .value = 400,  // mm
         .range = above(0.0),
         .accepted = "the envelope width must be positive",
         .label = kMaxNozzleRadius,
         .hint = "Maximum allowed nozzle half-width. \nDistance of main axis to outer wall contour."},
        // The first pass of a search; the window explains each pair in one hint of its own.
        {.key = "Mach_distribution_from",
         .value = 2.0,
         .range = closed(1.0, kMaxMach),
         .accepted = "the exit Mach numbers searched lie in [1, 20]"},
        {.key = "Mach_distribution_to",
         .value = 7.0,
         .range = closed(1.0, kMaxMach),
         .accepted = "the exit Mach numbers searched lie in [1, 20]"},
        {.key = "truncation_distribution_from",
         .value = 10.0,  // %
         .range = open_closed(0.0, 100.0),
         .accepted = "truncations lie in (0, 100] %"},
        {.key = "truncation_distribution_to",
         .value = 100.0,  // %
         .range = open_closed(0.0, 100.0),
         .accepted = "truncations lie in (0, 100] %"},
        {.key = "theta_initial_from",
         .value = 35.0,  // degrees
         .range = open_open(0.0, 90.0),
         .accepted = "initial wall angles lie in (0, 90) degrees"},
        {.key = "theta_initial_to",
         .value = 45.0,
         .range = open_open(0.0, 90.0),
         .accepted = "initial wall angles lie in (0, 90) degrees"},
        {.key = "theta_exit_from",
         .value = 2.0,
         .range = closed_open(0.0, 90.0),
         .accepted = "exit wall angles lie in [0, 90) degrees"},
        {.key = "theta_exit_to",
         .value = 8.0,
         .range = closed_open(0.0, 90.0),
         .accepted = "exit wall angles lie in [0, 90) degrees"},
        // A variable whose best design lies on its grid's edge: the next level's grid is centred
        // on it without narrowing (up to the physical limits), so the search can walk out of a
        // first-pass range that misses the optimum.
        {.key = "opt_recentre_on_edge",
         .value = false,
         .hint = "When the best design of a level lies on the edge of a variable's grid, the next level centres "
                 "that variable's grid on it without narrowing (within the physical limits). \nLets the search "
                 "leave a first-pass range that misses the optimum. Off: every level narrows around the best "
                 "design."},
        // Plot switches
        {.key = "plot_contour", .value = true, .label = "Plot contour"},
        {.key = "show_points", .value = true, .label = "Show characteristic points"},
        {.key = "show_point_index", .value = false, .label = "Show characteristic point index"},
        // One quantity colours the net points: the first of Mach number, velocity, temperature,
        // pressure and density that is switched on.
        {.key = "show_mach", .value = false, .label = "Show Mach number"},
        {.key = "show_point_mach", .value = false, .label = "Show point Mach number"},
        {.key = "show_velocity", .value = false, .label = "Show velocity"},
        {.key = "show_point_velocity", .value = false, .label = "Show point velocity"},
        {.key = "show_temp", .value = false, .label = "Show temperature"},
        {.key = "show_point_temp", .value = false, .label = "Show point temperature"},
        {.key = "show_pressure", .value = false, .label = "Show pressure"},
        {.key = "show_point_pressure", .value = false, .label = "Show point pressure"},
        {.key = "show_density", .value = false, .label = "Show density"},
        {.key = "show_point_density", .value = false, .label = "Show point density"},
        {.key = "show_isolines",
         .value = false,
         .label = "Isolines",
         .hint = "Lines of equal value of the colouring quantity (of the Mach number when the points are not "
                 "coloured)."},
        // Held but read by nothing
        {.key = "R_univ", .value = 8314.462},
        {.key = "res_parabola", .value = 50},
        {.key = "theta_initial_depth", .value = 3},
        {.key = "theta_exit_depth", .value = 3},
        {.key = "n_lines_optimize", .value = 40},
    };
    return table;
}

}  // namespace

std::span<const ParameterRow> parameter_table() { return rows(); }

bool is_run_request(std::string_view key)
{
    return key == "abort" || key == "General_flow" || key == "Get_Cf_TIC" || key == "Get_Cf_TOP";
}

const ParameterRow* find_parameter_row(std::string_view key)
{
    const auto& table = rows();
    const auto it = std::find_if(table.begin(), table.end(), [key](const ParameterRow& r) { return r.key == key; });
    return it == table.end() ? nullptr : &*it;
}

std::string_view parameter_label(std::string_view key)
{
    const ParameterRow* row = find_parameter_row(key);
    return row && !row->label.empty() ? row->label : key;
}

}  // namespace vantorel
