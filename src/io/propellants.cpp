/*
 * Turns a propellant pair, a chamber pressure and an O/F into the gas values the parameter store
 * holds. A chamber state comes either from the embedded table, parsed once and interpolated over
 * pressure and O/F, or from a CEA answer in JSON that is checked against bounds. The
 * apply_propellant function writes the gas keys derived from that state and then the pair's name
 * as a mark, from which propellant_of_store rebuilds the choice. Overwriting an owned gas key
 * through set_by_hand clears the mark. Within the table, pairs_ and grids_ run in parallel: the
 * same index means the same pair.
 */
#include "io/propellants.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "io/parameters.h"

namespace vantorel {

// These words are what the store keeps under propellant_gamma_model, so gamma_model_of must
// recognise exactly the same ones.
std::string_view gamma_model_word(GammaModel model) { return model == GammaModel::Frozen ? "frozen" : "equilibrium"; }

// The match is exact, case included; another word gives nullopt and leaves the fallback to the
// caller.
std::optional<GammaModel> gamma_model_of(std::string_view word)
{
    if (word == "equilibrium") return GammaModel::EquilibriumThroat;
    if (word == "frozen") return GammaModel::Frozen;
    return std::nullopt;
}

std::string_view gamma_model_description(GammaModel model)
{
    return model == GammaModel::Frozen ? "frozen" : "equilibrium at the throat";
}

namespace {

// The universal gas constant, J/(kmol K) (CODATA 2018, exact).
constexpr double kUniversalGasConstant = 8314.462618;

// Table ends are accepted to this relative distance, so that a range read back from its own
// text (1e6 Pa, O/F 3.4) is inside.
constexpr double kEdgeTolerance = 1e-9;

[[noreturn]] void bad_line(std::size_t line_number, const std::string& what)
{
    throw CalculationError("propellant table, line " + std::to_string(line_number) + ": " + what);
}

double number(std::string_view text, std::size_t line_number)
{
    double value = 0.0;
    // The parse must end at the end of the text, so "3.4x" is refused, and so is a leading space
    // or plus sign. from_chars also reads "inf" and "nan", hence the isfinite test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        bad_line(line_number, "\"" + std::string(text) + "\" is not a number");
    return value;
}

// "# pair NAME: oxidiser OX, fuel FUEL, O/F LO to HI"
PropellantPair pair_line(std::string_view line, std::size_t line_number)
{
    constexpr std::string_view kPrefix = "# pair ";
    const std::size_t ox = line.find(": oxidiser "), fuel = line.find(", fuel "), of = line.find(", O/F "),
                      to = line.find(" to ");
    // The order test keeps the lengths passed to substr below from wrapping around, since they are
    // unsigned differences. Each find returns the first match, so a name that itself contains " to
    // " fails here.
    if (ox == std::string_view::npos || fuel == std::string_view::npos || of == std::string_view::npos ||
        to == std::string_view::npos || !(kPrefix.size() < ox && ox < fuel && fuel < of && of < to))
        bad_line(line_number, "a pair line reads \"# pair NAME: oxidiser OX, fuel FUEL, O/F LO to HI\"");
    PropellantPair p;
    p.name = line.substr(kPrefix.size(), ox - kPrefix.size());
    // The offsets 11, 7, 6 and 4 are the lengths of the separators searched for above. In "# pair
    // A: oxidiser OX, fuel F, O/F 2 to 4", ox is 8 and fuel is 21, so the oxidiser is the 2
    // characters from position 19.
    p.oxidiser = line.substr(ox + 11, fuel - ox - 11);
    p.fuel = line.substr(fuel + 7, of - fuel - 7);
    p.of_min = number(line.substr(of + 6, to - of - 6), line_number);
    p.of_max = number(line.substr(to + 4), line_number);
    return p;
}

// Entry c here, in kStateMembers and in the bounds of cea_answer_state describes the same
// quantity; a column added or moved in one must be changed in all three.
constexpr std::array<std::string_view, 8> kStateColumns = {
    "T0_K",         "molecular_weight", "gamma_chamber", "gamma_throat",
    "gamma_frozen", "viscosity_Pa_s",   "cstar_m_s",     "Isp_vac_sea_level_nozzle_s"};
constexpr std::array<double ChamberState::*, 8> kStateMembers = {&ChamberState::T0,
                                                                 &ChamberState::molecular_weight,
                                                                 &ChamberState::gamma_chamber,
                                                                 &ChamberState::gamma_throat,
                                                                 &ChamberState::gamma_frozen,
                                                                 &ChamberState::viscosity,
                                                                 &ChamberState::cstar,
                                                                 &ChamberState::isp_vac_sea_level_nozzle};

// The first of the (up to) four nodes nearest to x and their Lagrange weights: the cubic
// through them, evaluated at x. The stencil is centred on x's interval and shifted inward at
// the ends of the axis; an axis of fewer nodes gets the polynomial of its degree.
struct Stencil {
    std::size_t first = 0;
    std::size_t count = 0;
    std::array<double, 4> weights{};
};

// With nodes 1 to 5 and x = 3.5, upper is 3, i is 2 and first is 1, so nodes 2 to 5 are used. For
// x = 4.5, first would be 2 and is pulled back to 1 to keep four nodes on the axis. The nodes must
// be ascending and distinct, which parse ensures.
Stencil stencil(const std::vector<double>& nodes, double x)
{
    const std::size_t n = nodes.size();
    Stencil s;
    s.count = std::min<std::size_t>(4, n);
    // The interval [nodes[i], nodes[i+1]] holding x.
    const std::size_t upper = static_cast<std::size_t>(std::upper_bound(nodes.begin(), nodes.end(), x) - nodes.begin());
    // At the last node upper_bound returns the end, and the limit n - 2 puts x in the last
    // interval. An x slightly below the first node falls in interval 0.
    const std::size_t i = std::min(upper == 0 ? 0 : upper - 1, n >= 2 ? n - 2 : 0);
    s.first = i >= 1 ? i - 1 : 0;
    s.first = std::min(s.first, n - s.count);
    for (std::size_t a = 0; a < s.count; ++a) {
        // For nodes 2 to 5 and x = 3.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which
        // add up to 1. At a node its own weight is 1 and the others are 0, so the table's values
        // are reproduced there.
        double w = 1.0;
        for (std::size_t b = 0; b < s.count; ++b)
            if (b != a) w *= (x - nodes[s.first + b]) / (nodes[s.first + a] - nodes[s.first + b]);
        s.weights[a] = w;
    }
    return s;
}

}  // namespace

// Works in two passes: the lines are read into one map per pair, then each map is checked to be a
// full grid and flattened. Any fault throws CalculationError, so a caller never gets a partly
// filled table.
PropellantTable PropellantTable::parse(std::string_view csv_text)
{
    PropellantTable table;
    // Being empty also means that the header has not been read yet.
    std::vector<std::size_t> column_of;  // kStateColumns index -> CSV field index
    std::size_t pressure_column = 0, of_column = 0, field_count = 0;
    // Per pair: (pressure, O/F) -> state, gathered before the grid is checked.
    std::vector<std::map<std::pair<double, double>, ChamberState>> gathered;
    std::size_t line_number = 0;
    for (std::string_view line : split(csv_text, '\n')) {
        ++line_number;
        // Removes the carriage return of a CRLF line end, which would otherwise stick to the last
        // field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.starts_with("# pair ")) {
            table.pairs_.push_back(pair_line(line, line_number));
            // Kept in step with pairs_, so that a pair's index also finds its states.
            gathered.emplace_back();
            continue;
        }
        // Must come after the pair line test, because pair lines begin with '#' as well.
        if (line.front() == '#') continue;
        const std::vector<std::string_view> fields = split(line, ',');
        // The first line that is neither empty nor a comment is the header. Only "pair" has a
        // fixed place; the other columns may stand in any order, and extra ones are ignored.
        if (column_of.empty()) {
            // The header: find every column by its name.
            auto index = [&](std::string_view name) {
                const auto it = std::find(fields.begin(), fields.end(), name);
                if (it == fields.end()) bad_line(line_number, "the header has no column " + std::string(name));
                return static_cast<std::size_t>(it - fields.begin());
            };
            if (fields.empty() || fields[0] != "pair") bad_line(line_number, "the header starts with \"pair\"");
            pressure_column = index("chamber_pressure_Pa");
            of_column = index("OF");
            for (std::string_view c : kStateColumns) column_of.push_back(index(c));
            field_count = fields.size();
            continue;
        }
        // Equal field counts keep the column indexes taken from the header within this row.
        if (fields.size() != field_count)
            bad_line(line_number,
                     std::to_string(fields.size()) + " fields where the header has " + std::to_string(field_count));
        // A pair line must therefore come before the rows that use its name.
        const auto pair = std::find_if(table.pairs_.begin(), table.pairs_.end(),
                                       [&](const PropellantPair& p) { return p.name == fields[0]; });
        if (pair == table.pairs_.end()) bad_line(line_number, "pair " + std::string(fields[0]) + " has no pair line");
        ChamberState s;
        for (std::size_t c = 0; c < kStateColumns.size(); ++c) {
            const double value = number(fields[column_of[c]], line_number);
            if (!(value > 0.0)) bad_line(line_number, std::string(kStateColumns[c]) + " is not positive");
            s.*kStateMembers[c] = value;
        }
        const double pressure = number(fields[pressure_column], line_number);
        if (!(pressure > 0.0)) bad_line(line_number, "the chamber pressure is not positive");
        // The map sorts by pressure and then by O/F, the order the grid needs. A repeated point
        // replaces the earlier one.
        gathered[static_cast<std::size_t>(pair - table.pairs_.begin())]
                [{pressure, number(fields[of_column], line_number)}] = s;
    }
    if (table.pairs_.empty()) throw CalculationError("propellant table: no pairs");

    for (std::size_t k = 0; k < table.pairs_.size(); ++k) {
        PropellantPair& pair = table.pairs_[k];
        std::vector<double> pressures, mixtures;
        for (const auto& [point, state] : gathered[k]) {
            pressures.push_back(point.first);
            mixtures.push_back(point.second);
        }
        // O/F values repeat for each pressure, so they need a full sort before the duplicates can
        // be dropped.
        std::sort(mixtures.begin(), mixtures.end());
        mixtures.erase(std::unique(mixtures.begin(), mixtures.end()), mixtures.end());
        pressures.erase(std::unique(pressures.begin(), pressures.end()), pressures.end());  // map order: sorted
        // The points in the map are distinct, so a count equal to the product proves that no
        // combination is missing: 3 pressures and 4 mixtures need 12 states. At least two values
        // on each axis are required for an interval.
        if (pressures.size() < 2 || mixtures.size() < 2 || pressures.size() * mixtures.size() != gathered[k].size())
            throw CalculationError("propellant table: the states of " + pair.name + " do not fill a grid");
        // An exact comparison works because both sides are read by the same number function; the
        // pair line and the rows must give the same value.
        if (mixtures.front() != pair.of_min || mixtures.back() != pair.of_max)
            throw CalculationError("propellant table: the O/F of " + pair.name + "'s states do not span its range");
        pair.pressure_min = pressures.front();
        pair.pressure_max = pressures.back();
        Grid grid;
        // Pressure is interpolated on its logarithm, so state must take the log of its argument
        // too. The check for positive pressures keeps these values finite.
        for (double p : pressures) grid.log_pressures.push_back(std::log(p));
        grid.mixtures = mixtures;
        for (const auto& [point, state] : gathered[k]) grid.states.push_back(state);  // pressure-major
        table.grids_.push_back(std::move(grid));
    }
    return table;
}

// The pointer leads into pairs_, and state subtracts pairs_.data() from it to get the index of the
// grid.
const PropellantPair* PropellantTable::find(std::string_view name) const
{
    const auto it =
        std::find_if(pairs_.begin(), pairs_.end(), [name](const PropellantPair& p) { return p.name == name; });
    return it == pairs_.end() ? nullptr : &*it;
}

namespace {

bool within(double x, double lo, double hi)
{
    // For an O/F range of 2 to 3.4 the slack is 3.4e-9 at both ends. NaN and infinity are refused.
    const double slack = kEdgeTolerance * std::max(std::fabs(lo), std::fabs(hi));
    return std::isfinite(x) && x >= lo - slack && x <= hi + slack;
}

}  // namespace

// Refuses a point outside the pair's range instead of extrapolating; only the rounding slack of
// within is let through. Every quantity of the state is interpolated with the same weights.
ChamberState PropellantTable::state(std::string_view pair, double chamber_pressure, double of) const
{
    const PropellantPair* p = find(pair);
    if (!p) {
        std::string names;
        for (const PropellantPair& q : pairs_) names += (names.empty() ? "" : ", ") + q.name;
        throw CalculationError("unknown propellant pair \"" + std::string(pair) + "\"; the table has " + names);
    }
    if (!within(chamber_pressure, p->pressure_min, p->pressure_max) || !within(of, p->of_min, p->of_max))
        throw CalculationError("the table of " + p->name + " covers O/F " + format_general(p->of_min) + " to " +
                               format_general(p->of_max) + " and chamber pressures " + format_general(p->pressure_min) +
                               " to " + format_general(p->pressure_max) + " Pa; O/F " + format_general(of) + " at " +
                               format_general(chamber_pressure) + " Pa is outside");
    const Grid& g = grids_[static_cast<std::size_t>(p - pairs_.data())];
    const Stencil sp = stencil(g.log_pressures, std::log(chamber_pressure));
    const Stencil so = stencil(g.mixtures, of);
    ChamberState s;
    for (double ChamberState::*member : kStateMembers) {
        double value = 0.0;
        // Sums over the product of both stencils, at most 4 by 4 states. The index is the pressure
        // row times the number of mixtures plus the mixture: with 5 mixtures, row 2 and mixture 3
        // give state 13.
        for (std::size_t a = 0; a < sp.count; ++a)
            for (std::size_t b = 0; b < so.count; ++b)
                value +=
                    sp.weights[a] * so.weights[b] * g.states[(sp.first + a) * g.mixtures.size() + so.first + b].*member;
        s.*member = value;
    }
    return s;
}

const PropellantTable& propellant_table()
{
    // Parsed on the first call and shared afterwards; the language makes concurrent first calls
    // wait for one initialisation. If parse throws, the next call tries again.
    static const PropellantTable table = PropellantTable::parse(embedded_propellant_csv());
    return table;
}

std::string cea_request_json(const PropellantPair& pair, double chamber_pressure, double of)
{
    // The ordered_json type keeps the members in the order written here, where the plain json type
    // would sort them by name.
    const nlohmann::ordered_json request = {
        {"oxidiser", pair.oxidiser}, {"fuel", pair.fuel}, {"chamber_pressure_Pa", chamber_pressure}, {"OF", of}};
    return request.dump();
}

ChamberState cea_answer_state(std::string_view answer)
{
    // With exceptions turned off, unreadable text gives a discarded value, which is not an object
    // and so fails the next test.
    const nlohmann::json j = nlohmann::json::parse(answer, nullptr, false);
    if (!j.is_object()) throw CalculationError("CEA gave no answer the program can read");
    // An error member wins over any state values in the same answer. An error that is not a text
    // is shown as its JSON.
    if (const auto error = j.find("error"); error != j.end())
        throw CalculationError("CEA: " + (error->is_string() ? error->get<std::string>() : error->dump()));
    // Bounds no real chamber state leaves (the script checks the same).
    struct Bound {
        double lower, upper;
    };
    // In the order of kStateColumns, with both ends excluded: a gamma of exactly 1.0 is refused.
    constexpr std::array<Bound, 8> bounds = {{{200.0, 6000.0},
                                              {2.0, 60.0},
                                              {1.0, 1.7},
                                              {1.0, 1.7},
                                              {1.0, 1.7},
                                              {1e-6, 1e-3},
                                              {300.0, 4000.0},
                                              {50.0, 600.0}}};
    ChamberState s;
    for (std::size_t c = 0; c < kStateColumns.size(); ++c) {
        const auto it = j.find(std::string(kStateColumns[c]));
        // A missing or non-numeric member becomes NaN, which fails the negated range test below
        // and so is reported like a value out of bounds.
        const double value = it != j.end() && it->is_number() ? it->get<double>() : std::nan("");
        if (!(value > bounds[c].lower && value < bounds[c].upper))
            throw CalculationError("CEA gave no valid " + std::string(kStateColumns[c]) + " for these inputs");
        s.*kStateMembers[c] = value;
    }
    return s;
}

namespace {

// Must name the same keys as gas_keys_of writes, since ownership is decided from this list.
constexpr std::array<std::string_view, 6> kFilledKeys = {"CC_P", "CC_T", "R_spec", "gamma", "mu_0", "T_ref"};

}  // namespace

std::vector<std::pair<std::string, double>> gas_keys_of(const ChamberState& state, double chamber_pressure,
                                                        GammaModel model)
{
    const double gamma = model == GammaModel::Frozen ? state.gamma_frozen : state.gamma_throat;
    // The gas constant is per kmol, so dividing by the molecular weight gives J/(kg K): a weight
    // of 20 yields about 415.72. The viscosity and T0 come from the same state, so mu_0 is stored
    // with its own temperature as T_ref.
    return {{"CC_P", chamber_pressure},
            {"CC_T", state.T0},
            {"R_spec", kUniversalGasConstant / state.molecular_weight},
            {"gamma", gamma},
            {"mu_0", state.viscosity},
            {"T_ref", state.T0}};
}

std::span<const std::string_view> propellant_filled_keys() { return kFilledKeys; }

// CC_P is filled with the others but is the user's input, so changing it by hand leaves the mark
// in place.
bool propellant_owns_key(std::string_view key)
{
    return key != "CC_P" && std::find(kFilledKeys.begin(), kFilledKeys.end(), key) != kFilledKeys.end();
}

std::vector<std::pair<std::string, double>> apply_propellant(Parameters& store, const PropellantChoice& choice,
                                                             const ChamberState& state)
{
    auto keys = gas_keys_of(state, choice.chamber_pressure, choice.model);
    // Uses set directly, because set_by_hand would clear the mark at the first owned key.
    // Listeners are called after every one of these writes, so they can see a partly filled set
    // until the mark is written.
    for (const auto& [key, value] : keys) store.set(key, Value(value));
    store.set("propellant_OF", Value(choice.of));
    store.set("propellant_gamma_model", Value(std::string(gamma_model_word(choice.model))));
    store.set("propellant_exact", Value(choice.exact));
    // The mark last: whoever listens sees the gas keys already filled.
    store.set("propellant", Value(choice.pair));
    return keys;
}

// Empty text means no propellant. The O/F, gamma model and exact keys keep their values but are
// not read while the mark is empty.
void clear_propellant_mark(Parameters& store) { store.set("propellant", Value(std::string())); }

// Once an owned value is edited, the gas is no longer the pair's: setting gamma clears the mark,
// while setting CC_P or a key outside the list does not.
void set_by_hand(Parameters& store, const std::string& key, const Value& value)
{
    store.set(key, value);
    if (propellant_owns_key(key)) clear_propellant_mark(store);
}

// Rebuilds the choice from the store alone, and gives nullopt when the mark is empty or not a
// text.
std::optional<PropellantChoice> propellant_of_store(const Parameters& store)
{
    const Value name = store.get("propellant");
    if (name.kind() != ValueKind::Text || name.as_text().empty()) return std::nullopt;
    PropellantChoice c;
    c.pair = name.as_text();
    const Value of = store.get("propellant_OF"), model = store.get("propellant_gamma_model");
    // A value that is not a number becomes 0 rather than an error; likewise an unknown gamma word
    // below falls back to the equilibrium model.
    c.of = of.number().value_or(0.0);
    c.model = model.kind() == ValueKind::Text ? gamma_model_of(model.as_text()).value_or(GammaModel::EquilibriumThroat)
                                              : GammaModel::EquilibriumThroat;
    c.exact = store.get("propellant_exact").equals(1);
    // The pressure is not kept separately with the choice, so a CC_P changed since
    // apply_propellant shows up here.
    c.chamber_pressure = store.get("CC_P").number().value_or(0.0);
    return c;
}

std::string propellant_gas_model_text(const PropellantChoice& choice)
{
    // A frozen model with exact unset reads "γ frozen (table)".
    return "γ " + std::string(gamma_model_description(choice.model)) + (choice.exact ? " (CEA)" : " (table)");
}

std::string propellant_description(const PropellantChoice& choice)
{
    return choice.pair + ", O/F " + format_general(choice.of) + ", " + propellant_gas_model_text(choice);
}

}  // namespace vantorel
