/*
 * Refuses parameter values that a calculation or a design search could not use, by throwing a
 * CalculationError at the first one found. Both entry points read the shared parameter store, run
 * the gas and numerics checks first and then add the groups that the store's switches ask for. The
 * range checks pass through one helper that reads a key, turns it into a number and applies a
 * predicate. Nothing is written back, so a stage still reads the value in the kind it was stored
 * with.
 */
#include "core/validation.h"

#include <cmath>
#include <functional>
#include <string>

#include "core/errors.h"
#include "core/format.h"
#include "core/parameters.h"

namespace vantorel {

namespace {

// Text is put in quotes so that a message tells the text "5" from the number 5.
std::string shown(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Null: return "no value";
    case ValueKind::Boolean: return v.as_bool() ? "true" : "false";
    case ValueKind::Integer: return std::to_string(v.as_integer());
    case ValueKind::Real: return format_real(v.as_real());
    case ValueKind::Text: return "\"" + v.as_text() + "\"";
    }
    return "?";
}

// Marked noreturn because callers rely on it: number() dereferences its optional right after a
// call that would have refused an empty one.
[[noreturn]] void refuse(const char* key, const Value& v, const std::string& accepted)
{
    throw CalculationError("Invalid parameter " + std::string(key) + " = " + shown(v) + ": " + accepted);
}

// A number (a flag counts as 0 or 1) that `ok` accepts.
double number(const char* key, const std::function<bool(double)>& ok, const std::string& accepted)
{
    const Value v = parameters().get(key);
    const auto n = v.number();
    // The order matters: a null or a text has no number and must be caught before the dereference.
    // Infinities and NaN are refused here, so the predicates need to test their range only.
    if (!n || !std::isfinite(*n) || !ok(*n)) refuse(key, v, accepted);
    return *n;
}

// Accepts by value and not by kind: a real 800.0 passes and 800.5 does not. A flag counts as 0 or
// 1, so true passes where lo is 1 and fails where lo is 2. Both bounds are ints, so the cast
// cannot overflow once the check has passed.
int whole(const char* key, int lo, int hi, const std::string& accepted)
{
    const double n = number(key, [&](double x) { return x == std::floor(x) && x >= lo && x <= hi; }, accepted);
    return static_cast<int>(n);
}

// Any finite number passes, false included as 0; no value and text are refused.
void any_number(const char* key) { number(key, [](double) { return true; }, "a number is needed"); }

bool positive(double x) { return x > 0.0; }

// A wall angle of the parabola; no value means "from the angle table" where `may_be_empty`.
void wall_angle(const char* key, bool may_be_empty, bool exit)
{
    // Null has to be looked for before number() runs, since number() refuses it. The two ranges
    // differ at one end only: an exit angle of 0 is accepted, an initial angle of 0 is not.
    const Value v = parameters().get(key);
    if (v.is_null() && may_be_empty) return;
    if (exit)
        number(key, [](double x) { return x >= 0.0 && x < 90.0; }, "the exit wall angle must lie in [0, 90) degrees");
    else
        number(key, [](double x) { return x > 0.0 && x < 90.0; }, "the initial wall angle must lie in (0, 90) degrees");
}

void gas_and_numerics()
{
    const Parameters& s = parameters();
    number("gamma", [](double x) { return x > 1.0; }, "the isentropic exponent must be greater than 1");
    number("CC_P", positive, "the chamber pressure must be a positive number of Pa");
    number("CC_T", positive, "the chamber temperature must be a positive number of K");
    number("R_spec", positive, "the gas constant must be a positive number of J/(kg K)");
    number("rad_throat", positive, "the throat radius must be a positive number of mm");
    number("rad_arc", positive, "the throat-arc radius must be a positive number of mm");
    // Kept for the comparison with the chamber pressure below; 0, a vacuum, is allowed.
    const double Env_P = number("Env_P", [](double x) { return x >= 0.0; }, "the ambient pressure must be 0 Pa or more");
    whole("n_lines", 2, kMaxLines, "the resolution must be a whole number from 2 to " + std::to_string(kMaxLines));
    number("Mach_IVL", [](double x) { return x > 1.0; }, "the Mach number of the initial value line must exceed 1");
    // 0 is a switch and not a speed, so it passes while 0.5 is refused.
    const double M = number("Mach_exit", [](double x) { return x == 0.0 || x >= 1.0; },
                            "the exit Mach number must be 1 or more (0: from the pressures)");
    // A check across two keys, needed only when the Mach number comes from the pressures. Equal
    // pressures are refused too: with both at 100000 Pa there is no expansion to derive it from.
    // Both keys have passed their own checks by now.
    if (M == 0.0 && s.get_real("CC_P") <= Env_P)
        throw CalculationError("Invalid parameter Mach_exit = 0: the exit Mach number from the pressures needs a "
                               "chamber pressure CC_P above the ambient pressure Env_P (" +
                               format_real(s.get_real("CC_P")) + " Pa <= " + format_real(Env_P) + " Pa)");
    whole("loop_numb", 1, 1000000, "the number of unit-process iterations must be a whole number of 1 or more");
    number("Error_tolerance", positive, "the iteration tolerance must be positive");
    number("massflow", [](double x) { return x >= 0.0; }, "the mass flow must be 0 (from the throat) or more kg/s");
    number("delta", [](double x) { return x == 0.0 || x == 1.0; }, "delta must be 1 (axisymmetric) or 0 (planar)");
    number("g_0", positive, "standard gravity must be positive");
}

// With table_allowed, either angle may have no value; without it, both must be numbers.
void parabola(bool table_allowed)
{
    wall_angle("theta_max_deg", table_allowed, false);
    wall_angle("theta_exit_deg", table_allowed, true);
    const Value tmax = parameters().get("theta_max_deg"), texit = parameters().get("theta_exit_deg");
    // The dereferences hold because wall_angle() has already refused whatever is neither null nor
    // a number. The comparison is numeric, so an integer 15 and a real 15.0 count as equal. With
    // one angle left to the table there is nothing to compare.
    if (!tmax.is_null() && !texit.is_null() && *tmax.number() == *texit.number())
        refuse("theta_exit_deg", texit, "the exit wall angle must differ from the initial angle theta_max_deg");
    // 0 and false both read as 0.0 and select the exit Mach number as the source; exactly 1 is
    // refused.
    number("epsilon", [](double x) { return x == 0.0 || x > 1.0; },
           "the expansion ratio must exceed 1 (false or 0: from the exit Mach number)");
}

void boundary_layer()
{
    number("mu_0", positive, "the reference viscosity must be positive");
    number("S", [](double x) { return x >= 0.0; }, "the Sutherland constant must be 0 K or more");
    number("T_ref", positive, "the reference temperature must be positive");
}

}  // namespace

// Groups are checked only when a switch needs them, so an unusable value of a stage that is off
// does not stop the run.
void validate_calculation_inputs()
{
    const Parameters& s = parameters();
    gas_and_numerics();
    const bool tic = s.equals("TIC", 1) || s.equals("Get_Cf_TIC", 1);
    // Any of these four switches brings in the parabola checks. The angles may be empty unless TOP
    // is on while TOPflow, Get_Cf_TOP and Boundary_Layer_displacement are all 0. General_flow is
    // not part of that exception, so TOP and General_flow alone still need both angles.
    const bool top = s.equals("TOP", 1) || s.equals("TOPflow", 1) || s.equals("General_flow", 1) ||
                     s.equals("Get_Cf_TOP", 1);
    if (tic)
        for (const char* key : {"max_length", "max_length_percent", "ER", "max_width", "exit_angle"}) any_number(key);
    // The flow field takes a missing wall angle from its table; the bare geometry needs both.
    if (top) parabola(!(s.equals("TOP", 1) && s.equals("TOPflow", 0) && s.equals("Get_Cf_TOP", 0) &&
                        s.equals("Boundary_Layer_displacement", 0)));
    // Tested against 0 and not against 1: a value such as 2, and also no value or a text, brings
    // in the boundary-layer checks.
    if (!s.equals("Boundary_Layer_displacement", 0)) boundary_layer();
}

// Runs the same gas checks as a calculation, then checks the ends of each range searched. The ends
// are checked one by one against the limits of the quantity.
void validate_search_inputs()
{
    const Parameters& s = parameters();
    gas_and_numerics();
    whole("optimization_depth", 1, 1000, "the search depth must be a whole number of 1 or more");
    whole("optimization_resolution", 1, 1000, "the search resolution must be a whole number of 1 or more");
    for (const char* key : {"Mach_distribution_from", "Mach_distribution_to"})
        number(key, [](double x) { return x >= 1.0; }, "the exit Mach numbers searched must be 1 or more");
    if (s.equals("optimize_TIC", 1)) {
        for (const char* key : {"truncation_distribution_from", "truncation_distribution_to"})
            number(key, [](double x) { return x > 0.0 && x <= 100.0; }, "truncations lie in (0, 100] %");
        for (const char* key : {"max_length", "max_length_percent", "ER", "max_width", "exit_angle"}) any_number(key);
    }
    // Unlike the angles of a single calculation, these range ends may not be empty: they go
    // straight to number(), which refuses a null.
    if (s.equals("optimize_TOP", 1)) {
        for (const char* key : {"theta_initial_from", "theta_initial_to"})
            number(key, [](double x) { return x > 0.0 && x < 90.0; }, "initial wall angles lie in (0, 90) degrees");
        for (const char* key : {"theta_exit_from", "theta_exit_to"})
            number(key, [](double x) { return x >= 0.0 && x < 90.0; }, "exit wall angles lie in [0, 90) degrees");
        number("epsilon", [](double x) { return x == 0.0 || x > 1.0; },
               "the expansion ratio must exceed 1 (false or 0: from the exit Mach number)");
    }
    // A search switches the boundary layer with its own key, not with the one that a calculation
    // reads.
    if (s.get_bool("include_blasius_boundary_layer")) boundary_layer();
    if (s.get_bool("opt_geometric_envelope_active")) {
        number("opt_geometric_envelope_max_length", positive, "the envelope length must be positive");
        number("opt_geometric_envelope_max_width", positive, "the envelope width must be positive");
    }
    any_number("Env_P");
}

}  // namespace vantorel
