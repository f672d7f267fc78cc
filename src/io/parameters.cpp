#include "io/parameters.h"

#include <atomic>

#include "core/errors.h"
#include "core/format.h"

namespace vantorel {

const char* kind_name(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Null: return "no value";
    case ValueKind::Boolean: return "boolean";
    case ValueKind::Integer: return "integer";
    case ValueKind::Real: return "real";
    case ValueKind::Text: return "text";
    }
    return "?";
}

namespace {

constexpr double kDefaultThroatRadius = 261.0;  // mm

// Integers are written as `int`, reals with a decimal point, flags as bool: the literal's
// type is the key's kind.
const std::vector<ParameterDefault>& defaults_table()
{
    static const std::vector<ParameterDefault> table = {
        // Method and stage switches
        {"abort", false},
        {"ideal", 1},
        {"TIC", 0},
        {"TOP", 0},
        {"TOPflow", 0},
        {"General_flow", 0},
        {"Get_Cf_TIC", 0},
        {"Get_Cf_TOP", 0},
        {"Boundary_Layer_displacement", 0},
        {"optimize_TIC", 0},
        {"optimize_TOP", 0},
        // Gas, chamber and geometry
        {"CC_P", 20600000.0},      // Pa, chamber total pressure
        {"Env_P", 101325.0},       // Pa, ambient pressure
        {"CC_T", 3573.0},          // K, chamber total temperature
        {"gamma", 1.2},            // isentropic exponent
        {"R_spec", 461.52},        // J/(kg K)
        {"massflow", 0.0},         // kg/s; 0 = from the throat state
        {"g_0", 9.80665},          // m/s^2
        {"rad_throat", kDefaultThroatRadius},      // mm
        {"rad_arc", 1.5 * kDefaultThroatRadius},   // mm, throat arc radius
        // Method-of-characteristics numerics
        {"n_lines", 40},
        {"delta", 1},
        {"Mach_IVL", 1.1},
        {"loop_numb", 10},
        {"Error_tolerance", 1e-05},
        {"Mach_exit", 4.75},       // 0 = from the pressure ratio
        // Contour variants
        {"epsilon", false},        // TOP expansion ratio; false = from the exit Mach number
        {"theta_max_deg", 33.0},   // degrees
        {"theta_exit_deg", 0.0},   // degrees
        {"max_length", 0},         // mm
        {"max_length_percent", 20},
        {"ER", 0},
        {"max_width", 0},          // mm
        {"exit_angle", 0},         // degrees
        // Boundary layer
        {"include_blasius_boundary_layer", false},
        {"mu_0", 1.12e-05},        // Pa s, Sutherland reference viscosity
        {"S", 1064.0},             // K, Sutherland constant
        {"T_ref", 350.0},          // K
        // Optimization
        {"include_summerfield_criterion", false},
        {"optimization_depth", 3},
        {"optimization_resolution", 7},
        {"opt_geometric_envelope_active", false},
        {"opt_geometric_envelope_max_length", 1000},  // mm
        {"opt_geometric_envelope_max_width", 400},    // mm
        {"Mach_distribution_from", 2.0},
        {"Mach_distribution_to", 7.0},
        {"truncation_distribution_from", 10.0},       // %
        {"truncation_distribution_to", 100.0},        // %
        {"theta_initial_from", 35.0},                 // degrees
        {"theta_initial_to", 45.0},
        {"theta_exit_from", 2.0},
        {"theta_exit_to", 8.0},
        // A variable whose best design lies on its grid's edge: the next level's grid is centred
        // on it without narrowing (up to the physical limits), so the search can walk out of a
        // first-pass range that misses the optimum.
        {"opt_recentre_on_edge", false},
        // Plot switches
        {"plot_contour", true},
        {"show_points", true},
        {"show_point_index", false},
        {"show_velocity", false},
        {"show_point_velocity", false},
        {"show_temp", false},
        {"show_point_temp", false},
        {"show_pressure", false},
        {"show_point_pressure", false},
        {"show_density", false},
        {"show_point_density", false},
        // Held but read by nothing
        {"R_univ", 8314.462},
        {"res_parabola", 50},
        {"theta_initial_depth", 3},
        {"theta_exit_depth", 3},
        {"n_lines_optimize", 40},
    };
    return table;
}

std::atomic<Parameters*> g_current{nullptr};

// Values that read differently on this thread (innermost last).
thread_local std::vector<std::pair<std::string, Value>> t_thread_values;

}  // namespace

ScopedThreadValue::ScopedThreadValue(std::string key, Value value)
{
    t_thread_values.emplace_back(std::move(key), std::move(value));
}

ScopedThreadValue::~ScopedThreadValue() { t_thread_values.pop_back(); }

std::span<const ParameterDefault> parameter_defaults() { return defaults_table(); }

Parameters::Parameters()
{
    for (const auto& d : defaults_table()) defaults_.emplace(std::string(d.key), d.value);
}

Value Parameters::get(std::string_view key) const
{
    for (auto it = t_thread_values.rbegin(); it != t_thread_values.rend(); ++it)
        if (it->first == key) return it->second;
    std::lock_guard lock(mutex_);
    if (auto it = set_values_.find(key); it != set_values_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    throw CalculationError("Unknown parameter '" + std::string(key) +
                           "': it has neither a set value nor a default");
}

void Parameters::set(std::string_view key, Value value)
{
    std::lock_guard lock(mutex_);
    auto it = set_values_.find(key);
    if (it != set_values_.end())
        it->second = std::move(value);
    else
        set_values_.emplace(std::string(key), std::move(value));
}

bool Parameters::has(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return set_values_.contains(key) || defaults_.contains(key);
}

std::vector<std::pair<std::string, Value>> Parameters::list_set_values() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, Value>> out;
    // std::map orders std::string keys by char_traits<char>, which compares as unsigned
    // char: the order of character codes.
    for (const auto& [key, value] : set_values_) {
        if (key.starts_with('_') || value.is_null()) continue;
        out.emplace_back(key, value);
    }
    return out;
}

const Value* Parameters::default_value(std::string_view key) const
{
    auto it = defaults_.find(key);  // the defaults never change: no lock needed
    return it == defaults_.end() ? nullptr : &it->second;
}

double Parameters::get_real(std::string_view key) const
{
    const Value v = get(key);
    if (auto n = v.number()) return *n;
    throw CalculationError("Parameter '" + std::string(key) + "' needs a number, but holds " +
                           (v.is_null() ? std::string("no value") : "text \"" + v.as_text() + "\""));
}

int Parameters::get_int(std::string_view key) const
{
    const Value v = get(key);
    if (v.kind() == ValueKind::Integer) return static_cast<int>(v.as_integer());
    const double x = get_real(key);
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        throw CalculationError("Parameter '" + std::string(key) + "' needs an integer, but holds " +
                               format_real(x));
    return static_cast<int>(x);
}

bool Parameters::get_bool(std::string_view key) const { return get_real(key) != 0.0; }

Parameters& parameters()
{
    static Parameters process_store;
    Parameters* current = g_current.load(std::memory_order_acquire);
    return current ? *current : process_store;
}

ScopedFreshParameters::ScopedFreshParameters()
    : fresh_(std::make_unique<Parameters>()), previous_(g_current.load())
{
    g_current.store(fresh_.get(), std::memory_order_release);
}

ScopedFreshParameters::~ScopedFreshParameters() { g_current.store(previous_, std::memory_order_release); }

}  // namespace vantorel
