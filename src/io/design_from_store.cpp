/*
 * Copies named values out of the parameter store into the typed structs that the design, the
 * search, the plots and the convergent section take as input. The readers share no state and can
 * be called in any order. Only the convergent section checks ranges and fills in defaults; the
 * other readers copy what they find. The two key predicates repeat the readers' key names by hand,
 * so a key added to or dropped from a reader must be changed in its list as well.
 */
#include "io/design_from_store.h"

#include <algorithm>
#include <array>

#include "core/errors.h"
#include "core/format.h"
#include "io/parameter_table.h"

namespace vantorel {

namespace {

// A wall angle of the parabola: none means "from the angle table".
std::optional<double> angle(const Parameters& store, const char* key)
{
    // Null is the store's form for an angle that was not given, so it is caught before get_real
    // asks for a number. An angle of 0 is a given value and is returned as 0.
    if (store.get(key).is_null()) return std::nullopt;
    return store.get_real(key);
}

}  // namespace

// Copies each value without conversion or range check, so out-of-range numbers get through to the
// caller. The key strings often differ from the field names (CC_T fills T0, Env_P fills
// ambient_pressure), so renaming a field does not mean renaming its key. A read that throws leaves
// the caller with no design at all, not a partly filled one.
NozzleDesign design_from_store(const Parameters& store)
{
    NozzleDesign d;
    d.gas.gamma = store.get_real("gamma");
    d.gas.R = store.get_real("R_spec");
    d.gas.T0 = store.get_real("CC_T");
    d.gas.p0 = store.get_real("CC_P");
    d.ambient_pressure = store.get_real("Env_P");
    d.massflow = store.get_real("massflow");
    d.g0 = store.get_real("g_0");
    d.throat.radius = store.get_real("rad_throat");
    d.throat.arc_radius = store.get_real("rad_arc");
    d.grid.n_lines = store.get_int("n_lines");
    d.grid.delta = store.get_real("delta");
    d.grid.Mach_IVL = store.get_real("Mach_IVL");
    d.grid.loop_numb = store.get_int("loop_numb");
    d.grid.tolerance = store.get_real("Error_tolerance");
    d.Mach_exit = store.get_real("Mach_exit");
    // All the truncation limits are copied side by side; which of them applies is not decided
    // here.
    d.truncation.max_length = store.get_real("max_length");
    d.truncation.max_length_percent = store.get_real("max_length_percent");
    d.truncation.ER = store.get_real("ER");
    d.truncation.max_width = store.get_real("max_width");
    d.truncation.exit_angle = store.get_real("exit_angle");
    // Only these two fields may be left without a value; the other reads need one in the store.
    d.parabola.theta_max_deg = angle(store, "theta_max_deg");
    d.parabola.theta_exit_deg = angle(store, "theta_exit_deg");
    d.parabola.epsilon = store.get_real("epsilon");
    d.viscosity.mu_0 = store.get_real("mu_0");
    d.viscosity.S = store.get_real("S");
    d.viscosity.T_ref = store.get_real("T_ref");
    return d;
}

// Fills the settings of a search but not its method: optimize_TIC and optimize_TOP are not read
// here, although is_search_setting counts them.
SearchSettings search_settings_from_store(const Parameters& store)
{
    SearchSettings s;
    s.resolution = store.get_int("optimization_resolution");
    s.depth = store.get_int("optimization_depth");
    s.friction = store.get_bool("include_blasius_boundary_layer");
    s.summerfield = store.get_bool("include_summerfield_criterion");
    s.envelope_active = store.get_bool("opt_geometric_envelope_active");
    // The envelope limits are read even when the envelope is inactive, so both keys must hold
    // numbers in either case.
    s.envelope_max_length = store.get_real("opt_geometric_envelope_max_length");
    s.envelope_max_width = store.get_real("opt_geometric_envelope_max_width");
    s.recentre_on_edge = store.get_bool("opt_recentre_on_edge");
    // Each pair is filled by position, "from" first and "to" second. Nothing here checks that the
    // first is the smaller.
    s.Mach = {store.get_real("Mach_distribution_from"), store.get_real("Mach_distribution_to")};
    s.truncation = {store.get_real("truncation_distribution_from"), store.get_real("truncation_distribution_to")};
    s.theta_initial = {store.get_real("theta_initial_from"), store.get_real("theta_initial_to")};
    s.theta_exit = {store.get_real("theta_exit_from"), store.get_real("theta_exit_to")};
    return s;
}

// Matches the whole key exactly, case included: "opt_geometric_envelope_max_length" gives true,
// "max_length" gives false. An unknown key also gives false. The array size is written out, so it
// must drop with a removed key; otherwise an empty entry stays behind that matches an empty key.
bool is_search_setting(std::string_view key)
{
    // The keys search_settings_from_store reads, and the choice of the searched method.
    static constexpr std::array<std::string_view, 18> keys = {"optimize_TIC",
                                                              "optimize_TOP",
                                                              "optimization_resolution",
                                                              "optimization_depth",
                                                              "include_blasius_boundary_layer",
                                                              "include_summerfield_criterion",
                                                              "opt_geometric_envelope_active",
                                                              "opt_geometric_envelope_max_length",
                                                              "opt_geometric_envelope_max_width",
                                                              "opt_recentre_on_edge",
                                                              "Mach_distribution_from",
                                                              "Mach_distribution_to",
                                                              "truncation_distribution_from",
                                                              "truncation_distribution_to",
                                                              "theta_initial_from",
                                                              "theta_initial_to",
                                                              "theta_exit_from",
                                                              "theta_exit_to"};
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Covers the on/off switch and the four dimensions. The throat radius is not among them, because
// the reader gets it as an argument and rad_throat belongs to the design.
bool is_export_setting(std::string_view key)
{
    // The keys convergent_section_from_store reads.
    static constexpr std::array<std::string_view, 5> keys = {"convergent_section", "chamber_radius",
                                                             "convergent_half_angle_deg",
                                                             "convergent_throat_arc_radius", "chamber_arc_radius"};
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Copies each switch independently: show_point_index, for instance, keeps its stored value even
// when show_points is off.
PlotOptions plot_options_from_store(const Parameters& store)
{
    PlotOptions o;
    o.plot_contour = store.get_bool("plot_contour");
    o.show_points = store.get_bool("show_points");
    o.show_point_index = store.get_bool("show_point_index");
    o.show_mach = store.get_bool("show_mach");
    o.show_point_mach = store.get_bool("show_point_mach");
    o.show_velocity = store.get_bool("show_velocity");
    o.show_point_velocity = store.get_bool("show_point_velocity");
    o.show_temp = store.get_bool("show_temp");
    o.show_point_temp = store.get_bool("show_point_temp");
    o.show_pressure = store.get_bool("show_pressure");
    o.show_point_pressure = store.get_bool("show_point_pressure");
    o.show_density = store.get_bool("show_density");
    o.show_point_density = store.get_bool("show_point_density");
    o.show_isolines = store.get_bool("show_isolines");
    return o;
}

namespace {

// A key of the convergent section, checked against its row's range; 0 (where the row accepts
// it) becomes `ratio_to_throat` r_t.
double convergent_value(const Parameters& store, const char* key, double r_t, double ratio_to_throat = 0.0)
{
    const double v = store.get_real(key);
    const ParameterRow* row = find_parameter_row(key);
    // The stored value is checked before any substitution, so a 0 gets past this point only if the
    // key's row accepts it. The computed replacement is not checked against the range.
    if (!row->range.accepts(v))
        throw CalculationError("Invalid parameter " + std::string(key) + " = " + format_general(v) + ": " +
                               std::string(row->accepted));
    // With r_t = 10 and a ratio of 2, a stored 0 becomes 20 while a stored 35 stays 35. The
    // default ratio of 0 turns the substitution off, so a 0 then stays 0.
    return v == 0.0 && ratio_to_throat > 0.0 ? ratio_to_throat * r_t : v;
}

}  // namespace

std::optional<ConvergentSection> convergent_section_from_store(const Parameters& store, double r_t)
{
    // Returning first means that out-of-range dimensions raise no error while the section is
    // switched off.
    if (!store.get_bool("convergent_section")) return std::nullopt;
    ConvergentSection s;
    s.chamber_radius = convergent_value(store, "chamber_radius", r_t, 2.0);
    // No ratio is passed, since an angle has no size relative to the throat.
    s.half_angle_deg = convergent_value(store, "convergent_half_angle_deg", r_t);
    s.throat_arc_radius = convergent_value(store, "convergent_throat_arc_radius", r_t, 1.5);
    s.chamber_arc_radius = convergent_value(store, "chamber_arc_radius", r_t, 1.0);
    return s;
}

std::string truncation_text_from_store(const Parameters& store)
{
    const Value v = store.get("max_length_percent");
    // The stored kind decides, not the value: an integer 80 prints as "80", while a real 80.0 goes
    // through format_real.
    return v.kind() == ValueKind::Integer ? std::to_string(v.as_integer())
                                          : format_real(store.get_real("max_length_percent"));
}

}  // namespace vantorel
