#pragma once
// Chamber states of propellant pairs: the gas inputs of a design (gamma, R_spec, CC_T and the
// viscosity reference) for a pair burning at a mixture ratio O/F and a chamber pressure.
//
// The states come from a table the program carries (data/propellants.csv, made with NASA CEA
// by tools/propellants/make_table.py and compiled into the program): equilibrium combustion in
// an infinite-area chamber, on a grid logarithmic in pressure and uniform in O/F per pair.
// Between the grid points each quantity is interpolated by cubic Lagrange polynomials through
// the four nearest points of each axis (in log p and O/F): at the cell midpoints it stays
// within 0.002 % of CEA, where bilinear interpolation is 0.09 % off in T0.
//
// A propellant only fills the store's gas keys: the calculations read those keys and nothing
// else. The store remembers the choice (`propellant`, `propellant_OF`, `propellant_gamma_model`,
// `propellant_exact`) so that projects and reports can name it; an empty `propellant` says the
// gas keys were set by hand.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"

namespace vantorel {

class Parameters;

struct PropellantPair {
    std::string name;                               // "LOX/RP-1"
    std::string oxidiser;                           // CEA's name: "LOX"
    std::string fuel;                               // CEA's name: "RP1"
    double of_min = 0.0, of_max = 0.0;              // O/F range of the table
    double pressure_min = 0.0, pressure_max = 0.0;  // Pa
};

// One chamber state, in SI units.
struct ChamberState {
    double T0 = 0.0;                        // K, adiabatic flame temperature
    double molecular_weight = 0.0;          // kg/kmol, chamber gas
    double gamma_chamber = 0.0;             // equilibrium isentropic exponent in the chamber
    double gamma_throat = 0.0;              // equilibrium isentropic exponent at the throat
    double gamma_frozen = 0.0;              // cp/cv of the chamber composition
    double viscosity = 0.0;                 // Pa s, chamber gas at T0
    double cstar = 0.0;                     // m/s, characteristic velocity
    double isp_vac_sea_level_nozzle = 0.0;  // s, vacuum Isp of a nozzle expanded to 101325 Pa
};

// Which isentropic exponent the one-gamma flow of the calculations takes. The equilibrium
// value at the throat describes the gas where the mass flow is set; the frozen one a gas whose
// composition stops changing in the chamber.
enum class GammaModel { EquilibriumThroat, Frozen };

// "equilibrium" or "frozen": the store's and the command line's words.
std::string_view gamma_model_word(GammaModel model);
// The model of a word; nullopt for any other text.
std::optional<GammaModel> gamma_model_of(std::string_view word);
// "equilibrium at the throat" or "frozen": how reports name it.
std::string_view gamma_model_description(GammaModel model);

class PropellantTable {
public:
    // Reads a table in the form make_table.py writes: "# pair NAME: oxidiser OX, fuel FUEL,
    // O/F LO to HI" lines, a header naming the columns, then one row per state, every pair a
    // full grid. Throws CalculationError naming the line of anything else.
    static PropellantTable parse(std::string_view csv_text);

    std::span<const PropellantPair> pairs() const { return pairs_; }
    // The pair of that name; nullptr for none.
    const PropellantPair* find(std::string_view name) const;

    // The state of `pair` at `chamber_pressure` [Pa] and `of`. Throws CalculationError for an
    // unknown pair (naming the pairs there are) and outside the pair's table (naming its range).
    ChamberState state(std::string_view pair, double chamber_pressure, double of) const;

private:
    struct Grid {
        std::vector<double> log_pressures, mixtures;  // ascending
        std::vector<ChamberState> states;             // pressure-major
    };
    std::vector<PropellantPair> pairs_;
    std::vector<Grid> grids_;  // one per pair, same order
};

// The table compiled into the program.
const PropellantTable& propellant_table();

// The text of the table compiled into the program, and of the script that asks CEA for one
// state (tools/propellants/cea_state.py), which the window runs for exact states.
std::string_view embedded_propellant_csv();
std::string_view embedded_cea_state_script();

// The exact state from CEA, through tools/propellants/cea_state.py run by the window: the request
// it reads on stdin, and the state from its answer on stdout. Throws CalculationError with the
// script's own message when it answers an error, and when the answer is not JSON, lacks a
// quantity or holds one that is not a finite number within physical bounds (CEA answers an
// impossible mixture with zeros).
std::string cea_request_json(const PropellantPair& pair, double chamber_pressure, double of);
ChamberState cea_answer_state(std::string_view answer);

// What a propellant choice writes into the store.
struct PropellantChoice {
    std::string pair;
    double of = 0.0;
    double chamber_pressure = 0.0;  // Pa
    GammaModel model = GammaModel::EquilibriumThroat;
    bool exact = false;  // the state came from CEA itself, not the table
};

// The gas keys a state fills, in the order written: CC_P, CC_T, R_spec, gamma, mu_0, T_ref.
// R_spec is the universal gas constant over the chamber gas's molecular weight; the viscosity
// reference is the chamber gas's viscosity at T0.
std::vector<std::pair<std::string, double>> gas_keys_of(const ChamberState& state, double chamber_pressure,
                                                        GammaModel model);
// The keys gas_keys_of writes: a hand edit of one of them ends the propellant's claim on them.
std::span<const std::string_view> propellant_filled_keys();
// Whether a propellant writes `key` from its chamber state: a filled key other than CC_P, which
// it reads.
bool propellant_owns_key(std::string_view key);

// Writes the gas keys of `state` and the choice's own keys; returns the gas keys written.
std::vector<std::pair<std::string, double>> apply_propellant(Parameters& store, const PropellantChoice& choice,
                                                             const ChamberState& state);
// Empties `propellant`: the gas keys are the user's own again (the other choice keys stay,
// for the next fill).
void clear_propellant_mark(Parameters& store);
// Sets `key` as a command line's --set does: a gas key the propellant fills (not CC_P, at which
// the fill is taken) becomes the user's own, so the store no longer names a propellant that
// would fill it over, or that a report would name for a gas it no longer describes.
void set_by_hand(Parameters& store, const std::string& key, const Value& value);

// The choice the store records, if `propellant` names one.
std::optional<PropellantChoice> propellant_of_store(const Parameters& store);
// "γ equilibrium at the throat (table)", "γ frozen (CEA)": the gamma model and the state's source.
std::string propellant_gas_model_text(const PropellantChoice& choice);
// "LOX/RP-1, O/F 2.6, γ equilibrium at the throat (table)": how results name the gas's origin.
std::string propellant_description(const PropellantChoice& choice);

}  // namespace vantorel
