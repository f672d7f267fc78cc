#include "io/validation.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "io/parameter_table.h"
#include "io/parameters.h"

namespace vantorel {

namespace {

std::string shown(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Null: return "no value";
    case ValueKind::Boolean: return v.as_bool() ? "true" : "false";
    case ValueKind::Integer: return std::to_string(v.as_integer());
    case ValueKind::Real: return format_real(v.as_real());
    case ValueKind::Text: return "\"" + printable_text(v.as_text()) + "\"";
    }
    return "?";
}

// What a refusal says about the key: to the console, then to the window.
struct Accepted {
    std::string text;
    std::string requirement;
};

[[noreturn]] void refuse(const char* key, const Value& v, Accepted accepted)
{
    throw InputError({.key = key,
                      .value = v,
                      .shown = shown(v),
                      .accepted = std::move(accepted.text),
                      .requirement = std::move(accepted.requirement)});
}

// Another key as the window names it, with its value: "Ambient pressure [Pa] = 101325".
std::string labelled(const char* key, double value)
{
    return std::string(parameter_label(key)) + " = " + format_general(value);
}

// A number (a flag counts as 0 or 1) that `range` accepts.
double number(const Parameters& s, const char* key, const AcceptedRange& range, const std::string& accepted)
{
    const Value v = s.get(key);
    const auto n = v.number();
    if (!n || !range.accepts(*n)) refuse(key, v, {accepted, range.in_words()});
    return *n;
}

// A key checked on its own: the range and the text of its row in the parameter table.
double in_range(const Parameters& s, const char* key)
{
    const ParameterRow* row = find_parameter_row(key);
    if (!row || !row->range.checked()) throw std::logic_error("No accepted range for parameter " + std::string(key));
    return number(s, key, row->range, std::string(row->accepted));
}

// A search sets the truncation itself from its own range: of the criteria it needs numbers only.
void any_number(const Parameters& s, const char* key)
{
    number(s, key, {.rule = AcceptedRange::Rule::Number}, "a number is needed");
}

// The exit Mach number of an isentropic expansion from p0 to pa (1-D relation); infinite for
// expansion into vacuum.
double mach_from_pressures(double p0, double pa, double gamma)
{
    return std::sqrt(2.0 / (gamma - 1.0) * (std::pow(p0 / pa, (gamma - 1.0) / gamma) - 1.0));
}

// A wall angle of the parabola; no value means "from the angle table" where `may_be_empty`.
void wall_angle(const Parameters& s, const char* key, bool may_be_empty)
{
    if (may_be_empty && s.get(key).is_null()) return;
    in_range(s, key);
}

// The gas, the chamber, the throat and the net. `expands` is set when a stage evaluates the
// flow against the ambient pressure (thrust, the searches): the gas then has to leave the
// chamber, so the chamber pressure must exceed the ambient one.
void gas_and_numerics(const Parameters& s, bool expands)
{
    const double gamma = in_range(s, "gamma");
    const double CC_P = in_range(s, "CC_P");
    in_range(s, "CC_T");
    in_range(s, "R_spec");
    in_range(s, "rad_throat");
    in_range(s, "rad_arc");
    const double Env_P = in_range(s, "Env_P");
    in_range(s, "n_lines");
    in_range(s, "Mach_IVL");
    const double M = in_range(s, "Mach_exit");
    // An exit Mach number of 0 is taken from the pressures: the field to change is Mach_exit
    // (give a number), or else the pressures its text names.
    auto refuse_derived_mach = [&s](const Accepted& accepted) {
        throw InputError({.key = "Mach_exit",
                          .value = s.get("Mach_exit"),
                          .shown = "0",
                          .accepted = accepted.text,
                          .requirement = accepted.requirement});
    };
    if (M == 0.0 && CC_P <= Env_P)
        refuse_derived_mach(
            {"the exit Mach number from the pressures needs a chamber pressure CC_P above the "
             "ambient pressure Env_P (" +
                 format_real(CC_P) + " Pa <= " + format_real(Env_P) + " Pa)",
             "0 takes it from the pressures, which needs " + labelled("CC_P", CC_P) + " above " +
                 labelled("Env_P", Env_P)});
    if (M == 0.0) {
        // A derived exit Mach number has the bound of a given one.
        const AcceptedRange& given = find_parameter_row("Mach_exit")->range;
        const double derived = mach_from_pressures(CC_P, Env_P, gamma);
        if (!(derived <= given.upper))
            refuse_derived_mach({"the exit Mach number from the pressures CC_P = " + format_real(CC_P) +
                                     " Pa and Env_P = " + format_real(Env_P) + " Pa is " + format_real(derived) +
                                     ", above 20; raise Env_P or give Mach_exit in [1, 20]",
                                 "0 takes it from the pressures, and " + labelled("CC_P", CC_P) + " with " +
                                     labelled("Env_P", Env_P) + " give " + format_general(derived) + ", above " +
                                     format_general(given.upper) + "; raise the ambient pressure or give a number " +
                                     "from " + format_general(given.lower) + " to " + format_general(given.upper)});
    }
    if (expands && CC_P <= Env_P)
        refuse("CC_P", s.get("CC_P"),
               {"the chamber pressure must exceed the ambient pressure Env_P = " + format_real(Env_P) +
                    " Pa for the gas to flow out through the nozzle; accepted: (Env_P, 1e+09] Pa",
                "it must exceed " + labelled("Env_P", Env_P) + " for the gas to flow out through the nozzle"});
    for (const char* key : {"loop_numb", "Error_tolerance", "massflow", "delta", "g_0"}) in_range(s, key);
}

// The truncation criteria of a TIC; 0 (or false) leaves a criterion unused.
void truncation(const Parameters& s)
{
    for (const char* key : {"max_length", "ER", "max_width", "exit_angle", "max_length_percent"}) in_range(s, key);
}

void parabola(const Parameters& s, bool table_allowed)
{
    wall_angle(s, "theta_max_deg", table_allowed);
    wall_angle(s, "theta_exit_deg", table_allowed);
    const Value tmax = s.get("theta_max_deg"), texit = s.get("theta_exit_deg");
    if (!tmax.is_null() && !texit.is_null() && *tmax.number() == *texit.number())
        refuse("theta_exit_deg", texit,
               {"the exit wall angle must differ from the initial angle theta_max_deg",
                "it must differ from " + labelled("theta_max_deg", *tmax.number())});
    in_range(s, "epsilon");
}

void boundary_layer(const Parameters& s)
{
    for (const char* key : {"mu_0", "S", "T_ref"}) in_range(s, key);
}

}  // namespace

InputError::InputError(RefusedInput refused)
    : CalculationError("Invalid parameter " + refused.key + " = " + refused.shown + ": " + refused.accepted),
      refused_(std::move(refused))
{
}

StageSwitches StageSwitches::from(const Parameters& store)
{
    StageSwitches s;
    for (const auto& [key, member] : keys) s.*member = store.get(key);
    return s;
}

void validate_calculation_inputs() { validate_calculation_inputs(StageSwitches::from(parameters())); }

void validate_calculation_inputs(const StageSwitches& switches) { validate_calculation_inputs(parameters(), switches); }

void validate_calculation_inputs(const Parameters& store, const StageSwitches& s)
{
    // The performance evaluations weigh the exit pressure against the ambient one.
    gas_and_numerics(store, s.equals("Get_Cf_TIC", 1) || s.equals("Get_Cf_TOP", 1));
    const bool tic = s.equals("TIC", 1) || s.equals("Get_Cf_TIC", 1);
    const bool top =
        s.equals("TOP", 1) || s.equals("TOPflow", 1) || s.equals("General_flow", 1) || s.equals("Get_Cf_TOP", 1);
    if (tic) truncation(store);
    // The flow field takes a missing wall angle from its table; the bare geometry needs both.
    if (top)
        parabola(store, !(s.equals("TOP", 1) && s.equals("TOPflow", 0) && s.equals("Get_Cf_TOP", 0) &&
                          s.equals("Boundary_Layer_displacement", 0)));
    if (!s.equals("Boundary_Layer_displacement", 0)) boundary_layer(store);
}

void validate_search_inputs()
{
    const Parameters& s = parameters();
    // Every design of a search is a performance evaluation.
    gas_and_numerics(s, true);
    for (const char* key :
         {"optimization_depth", "optimization_resolution", "Mach_distribution_from", "Mach_distribution_to"})
        in_range(s, key);
    if (s.equals("optimize_TIC", 1)) {
        for (const char* key : {"truncation_distribution_from", "truncation_distribution_to"}) in_range(s, key);
        for (const char* key : {"max_length", "max_length_percent", "ER", "max_width", "exit_angle"})
            any_number(s, key);
    }
    if (s.equals("optimize_TOP", 1)) {
        for (const char* key : {"theta_initial_from", "theta_initial_to", "theta_exit_from", "theta_exit_to"})
            in_range(s, key);
        in_range(s, "epsilon");
    }
    if (s.get_bool("include_blasius_boundary_layer")) boundary_layer(s);
    if (s.get_bool("opt_geometric_envelope_active"))
        for (const char* key : {"opt_geometric_envelope_max_length", "opt_geometric_envelope_max_width"})
            in_range(s, key);
}

namespace {

// Whether a failure entry is set: the flags are booleans, and the geometric test of the
// parabola gives the integer 1; comparisons are numeric, so true and 1 both count.
bool failure_set(const RecordValue& v)
{
    if (const bool* b = v.get_if<bool>()) return *b;
    if (const std::int64_t* i = v.get_if<std::int64_t>()) return *i != 0;
    if (const double* d = v.get_if<double>()) return *d != 0.0;
    return false;
}

bool is_failure_entry(const std::string& name) { return name == "Error" || name.starts_with("Error_"); }

void refuse_failure_form(const Record& r)
{
    std::string set;
    for (const auto& [name, value] : r.entries()) {
        if (!is_failure_entry(name) || !failure_set(value)) continue;
        set += (set.empty() ? "" : ", ") + name;
    }
    if (set.empty()) return;
    const bool no_exit = (r.has("Error_no_exit_point") && failure_set(r.at("Error_no_exit_point"))) ||
                         (r.has("Error_too_high_mach") && failure_set(r.at("Error_too_high_mach")));
    // The flow field and the evaluation say why where they know it.
    const std::string reason = r.has("failure_reason") && r.kind("failure_reason") == RecordValue::Kind::Text
                                   ? r.text("failure_reason")
                                   : std::string();
    throw CalculationError(
        "The calculation failed (" + set + "): " +
        (no_exit ? "no valid exit point was found for the TOP design" +
                       (reason.empty() ? std::string("; reduce Mach_exit, increase theta_max_deg or increase n_lines")
                                       : ". " + reason)
                 : "the exit radius of the TOP design does not exceed the throat arc, so the parabola turns "
                   "back; raise Mach_exit or epsilon, or lower theta_max_deg or rad_arc"));
}

void refuse_non_finite_figures(const Record& r)
{
    std::string bad;
    for (const char* name : {"Cf", "Isp", "Thrust", "net_Cf", "net_Isp", "net_Thrust"}) {
        if (!r.has(name) || r.kind(name) == RecordValue::Kind::Null) continue;
        const double v = r.real(name);
        if (!std::isfinite(v)) bad += (bad.empty() ? "" : ", ") + std::string(name) + " = " + format_real(v);
    }
    if (!bad.empty())
        throw CalculationError("The calculation gave no finite result (" + bad +
                               "): the design lies outside what the evaluation can describe");
}

// A wall is a sequence of points from the throat downstream: real points with x growing.
void refuse_bad_wall(std::span<const double> x, std::span<const double> y, const std::string& name)
{
    if (x.size() != y.size())
        throw CalculationError("The wall " + name + " has " + std::to_string(x.size()) + " x values but " +
                               std::to_string(y.size()) + " y values");
    if (x.size() < 2) throw CalculationError("The wall " + name + " has fewer than two points");
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            throw CalculationError("The wall " + name + " has a point that is not finite: point " + std::to_string(i) +
                                   " (" + format_real(x[i]) + ", " + format_real(y[i]) + ")");
        if (i > 0 && !(x[i] > x[i - 1]))
            throw CalculationError("The wall " + name + " does not run downstream: x goes from " +
                                   format_real(x[i - 1]) + " to " + format_real(x[i]) + " mm at point " +
                                   std::to_string(i));
    }
}

}  // namespace

void validate_result(const CalculationResult& result)
{
    if (const auto* g = std::get_if<GeneralFlowResult>(&result)) {
        refuse_bad_wall(g->wall_x, g->wall_y, "of the general contour flow");
        return;
    }
    const Record& r = std::get<Record>(result);
    refuse_failure_form(r);
    refuse_non_finite_figures(r);
    for (const auto& [x, y] : {std::pair{"contour_x", "contour_y"}, std::pair{"x_wall", "y_wall"}}) {
        if (!r.has(x) && !r.has(y)) continue;
        if (!r.has(x) || !r.has(y) || r.kind(x) != RecordValue::Kind::Sequence ||
            r.kind(y) != RecordValue::Kind::Sequence)
            throw CalculationError(std::string("The wall ") + x + "/" + y + " is incomplete");
        refuse_bad_wall(r.sequence(x), r.sequence(y), std::string(x) + "/" + y);
    }
}

namespace {

// The absolute path a path leads to: symbolic links followed (the last component too, even
// when its target does not exist yet, as a write would create that target), then "." and
// ".." resolved.
std::filesystem::path resolved(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    // A chain of links ends within 40 steps on Linux (its own limit for a path lookup).
    for (int step = 0; step < 40 && fs::is_symlink(p, ec); ++step) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    const fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

}  // namespace

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec) && !ec) return true;
    return resolved(a) == resolved(b);
}

std::optional<std::string> clashing_paths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const NamedPath& in : inputs)
            if (same_file(outputs[i].path, in.path))
                return outputs[i].option + " " + outputs[i].path.string() + " names the file that " + in.option +
                       " reads (" + in.path.string() + "); writing it would replace the input";
        for (std::size_t j = 0; j < i; ++j)
            if (same_file(outputs[i].path, outputs[j].path))
                return outputs[j].option + " " + outputs[j].path.string() + " and " + outputs[i].option + " " +
                       outputs[i].path.string() + " name the same file; each output needs a file of its own";
    }
    return std::nullopt;
}

void validate_search_result(const Record& record)
{
    if (!record.has("Cf_max") || record.is_null("Cf_max"))
        throw CalculationError(
            "No valid design found within given geometric parameters: no design passed the "
            "envelope, the Summerfield criterion and the plausibility test of its thrust "
            "coefficient (above 0 and below 3)");
    const double Cf_max = record.real("Cf_max");
    if (!std::isfinite(Cf_max))
        throw CalculationError("The search gave no finite optimum (Cf_max = " + format_real(Cf_max) + ")");
}

}  // namespace vantorel
