#include "io/efficiency_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/record.h"
#include "io/parameters.h"
#include "io/propellants.h"

namespace vantorel {

namespace {

// How one kind of quantity is written, everywhere in the report.
struct Format {
    int decimals;
    std::string_view unit;
};
constexpr Format kForce{1, " N"};
constexpr Format kCf{5, ""};
constexpr Format kIsp{2, " s"};
constexpr Format kPercent{3, " %"};
constexpr Format kMach{3, ""};
constexpr Format kPressure{1, " Pa"};
constexpr Format kLength{3, " mm"};
constexpr Format kRatio{3, ""};
constexpr Format kMassflow{6, " kg/s"};
constexpr Format kSpeed{1, " m/s"};
constexpr Format kAngle{3, " \u00b0"};

std::string fixed(double value, int decimals) { return std::isfinite(value) ? format_fixed(value, decimals) : "n/a"; }

// A value in its format: the number, " ± " and the magnitude of its error estimate with the
// same decimals when there is one, then the unit; "n/a" alone for a number that is not finite.
std::string quantity(double value, Format f, std::optional<double> error = std::nullopt)
{
    if (!std::isfinite(value)) return "n/a";
    std::string out = fixed(value, f.decimals);
    if (error) out += " \u00b1 " + fixed(std::abs(*error), f.decimals);
    out += f.unit;
    return out;
}

// The value as it is printed with `decimals` decimals, so that sums of printed values can be
// formed exactly.
double printed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The difference of two printed values, itself as printed (never "-0.0").
double printed_difference(double a, double b, int decimals) { return printed(a - b, decimals) + 0.0; }

// The estimate of the discretisation error of the record's value `name` (absolute, in the
// value's unit), when the record has one as `name`_error.
std::optional<double> error_of(const Record& r, const std::string& name)
{
    const std::string key = name + "_error";
    if (!r.has(key)) return std::nullopt;
    return r.real(key);
}

// Characters on screen: UTF-8 continuation bytes take no place of their own.
std::size_t width(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string pad_right(const std::string& text, std::size_t to)
{
    return text + std::string(to - std::min(to, width(text)), ' ');
}

std::string pad_left(const std::string& text, std::size_t to)
{
    return std::string(to - std::min(to, width(text)), ' ') + text;
}

std::string title(std::string_view text, char rule)
{
    return std::string(text) + "\n" + std::string(width(text), rule) + "\n";
}

std::string line(std::string_view label, const std::string& value) { return std::string(label) + ": " + value + "\n"; }

// The thrust ledger: labels in one column, the forces right-aligned in the next, each with its
// share of the 1-D ideal thrust where it has one; a row without a force is a note.
struct LedgerRow {
    std::string label, force, share;
};

std::string ledger_text(const std::vector<LedgerRow>& rows)
{
    std::size_t label_width = 0, force_width = 0;
    for (const LedgerRow& r : rows) {
        if (r.force.empty()) continue;
        label_width = std::max(label_width, width(r.label) + 2);
        force_width = std::max(force_width, width(r.force));
    }
    std::string out;
    for (const LedgerRow& r : rows) {
        if (r.force.empty()) {
            out += r.label + "\n";
            continue;
        }
        out += pad_right(r.label + ":", label_width) + pad_left(r.force, force_width);
        if (!r.share.empty()) out += "  (" + r.share + ")";
        out += "\n";
    }
    return out;
}

std::string thrust_ledger(const Record& r, bool boundary_layer)
{
    const int d = kForce.decimals;
    const double reference = r.real("Thrust_1D");
    auto share = [&](double force) { return quantity(force / reference * 100.0, kPercent); };
    auto row = [&](std::string label, double force, bool with_share) {
        return LedgerRow{std::move(label), quantity(force, kForce), with_share ? share(force) : std::string()};
    };

    const double one_d = printed(reference, d);
    const double massflow_deficit = printed(r.real("F_massflow"), d);
    const double thrust = printed(r.real("Thrust"), d);
    const double shape_loss = printed_difference(one_d - massflow_deficit, thrust, d);

    std::vector<LedgerRow> rows;
    rows.push_back({"1-D: same expansion ratio, choked flow; % of its thrust.", "", ""});
    rows.push_back(row("1-D ideal thrust", one_d, false));
    rows.push_back(row("- mass flow below choked", massflow_deficit, true));
    rows.push_back(row("- divergence, non-uniformity", shape_loss, true));
    rows.push_back(row("= exit-plane (2-D) thrust", thrust, false));
    rows.push_back(row("  of which pressure term", printed(r.real("F_pressure"), d), true));
    // The exit pressure lies so far below the ambient one that the pressure term outweighs
    // the momentum of the jet: the sign is physical, and the reader should not take it for a
    // fault of the calculation.
    if (r.real("Thrust") < 0.0) rows.push_back({"Negative thrust: the nozzle is strongly overexpanded.", "", ""});
    if (boundary_layer) {
        const double net = printed(r.real("net_Thrust"), d);
        rows.push_back(row("- friction (laminar)", printed_difference(thrust, net, d), true));
        rows.push_back(row("= net thrust", net, false));
    } else {
        rows.push_back({"Friction: not included (no boundary layer).", "", ""});
    }
    return ledger_text(rows);
}

// The thrust coefficient and the specific impulse at the ambient pressure and in vacuum, one
// pair of rows per thrust.
std::string coefficient_table(const Record& r, bool boundary_layer)
{
    struct Row {
        const char* thrust;
        const char* what;
        std::string ambient, vacuum;
    };
    std::vector<Row> rows = {
        {"1-D ideal", "Cf", quantity(r.real("Cf_1D"), kCf), quantity(r.real("Cf_1D_vac"), kCf)},
        {"", "Isp", quantity(r.real("Isp_1D"), kIsp), quantity(r.real("Isp_1D_vac"), kIsp)},
        {"exit plane", "Cf", quantity(r.real("Cf"), kCf, error_of(r, "Cf")), quantity(r.real("Cf_vac"), kCf)},
        {"", "Isp", quantity(r.real("Isp"), kIsp), quantity(r.real("Isp_vac"), kIsp)},
    };
    if (boundary_layer) {
        rows.push_back({"net", "Cf", quantity(r.real("net_Cf"), kCf), quantity(r.real("net_Cf_vac"), kCf)});
        rows.push_back({"", "Isp", quantity(r.real("net_Isp"), kIsp), quantity(r.real("net_Isp_vac"), kIsp)});
    }
    const std::string ambient = "ambient", vacuum = "vacuum";
    std::size_t ambient_width = width(ambient), vacuum_width = width(vacuum);
    for (const Row& row : rows) {
        ambient_width = std::max(ambient_width, width(row.ambient));
        vacuum_width = std::max(vacuum_width, width(row.vacuum));
    }
    constexpr std::size_t kThrustWidth = 13, kWhatWidth = 5, kGap = 3;
    std::string out = std::string(kThrustWidth + kWhatWidth, ' ') + pad_left(ambient, ambient_width) +
                      std::string(kGap, ' ') + pad_left(vacuum, vacuum_width) + "\n";
    for (const Row& row : rows)
        out += pad_right(row.thrust, kThrustWidth) + pad_right(row.what, kWhatWidth) +
               pad_left(row.ambient, ambient_width) + std::string(kGap, ' ') + pad_left(row.vacuum, vacuum_width) +
               "\n";
    return out;
}

bool flag_set(const Record& r, std::string_view name) { return r.has(name) && r.boolean(name); }

std::string join_paragraphs(const std::vector<std::string>& paragraphs)
{
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        out += paragraphs[i];
    }
    return out;
}

}  // namespace

std::string performance_report(const Record& r, bool top, bool boundary_layer)
{
    std::string out = title("EFFICIENCY EVALUATION", '=') + "\n";
    out += line("Method", r.text("method"));
    if (const auto propellant = propellant_of_store(parameters()))
        out += line("Propellant", propellant_description(*propellant));
    out += line("Design Mach number", quantity(r.real("Mach_exit"), kMach));
    out += line("Ambient pressure", quantity(r.real("P_Env"), kPressure));
    if (top) {
        out += line("Maximum wall angle", quantity(r.real("Max Angle"), kAngle));
        out += line("Exit wall angle", quantity(r.real("Exit Angle"), kAngle));
    } else {
        out += line("Truncation (of the ideal length)", quantity(r.real("truncation"), kPercent));
    }
    out += line("Nozzle length", quantity(r.real("nozzle_length"), kLength, error_of(r, "nozzle_length")));
    out += line("Expansion ratio", quantity(r.real("ExpansionRatio"), kRatio, error_of(r, "ExpansionRatio")));
    if (boundary_layer) out += line("Expansion ratio, displaced wall", quantity(r.real("net_ER"), kRatio));
    out += line("Mass flow", quantity(r.real("massflow"), kMassflow));
    out += line("1-D choked mass flow", quantity(r.real("massflow_1D"), kMassflow));
    out += line("c* (p0 A_t / mass flow)", quantity(r.real("c_star"), kSpeed));
    out += "\n";
    out += title("THRUST AT AMBIENT PRESSURE", '-');
    out += thrust_ledger(r, boundary_layer);
    out += "\n";
    out += title("THRUST COEFFICIENT AND SPECIFIC IMPULSE", '-');
    out += coefficient_table(r, boundary_layer);
    return out;
}

std::string top_error_text(const Record& record)
{
    const std::string why = record.has("failure_reason") && record.kind("failure_reason") == RecordValue::Kind::Text
                                ? "Reason: " + record.text("failure_reason") + "\n"
                                : std::string();
    return "ERROR: No valid exit point found for TOP method. Efficiency evaluation cannot be completed.\n" + why +
           "TIP: Try one of the following:\n"
           "- reduce the Exit Mach Number\n"
           "- increase the Max. wall angle\n"
           "- increase the Resolution\n";
}

EfficiencyReport efficiency_report(const Record* record, bool ideal, bool tic_requested, bool top_requested,
                                   bool boundary_layer, const std::optional<Provenance>& provenance)
{
    if (record == nullptr || ideal)
        return {"No efficiency data available. Please use either method TIC or TOP.\n", false};

    std::vector<std::string> paragraphs;
    if (tic_requested) paragraphs.push_back(performance_report(*record, false, boundary_layer));
    if (top_requested) {
        if (flag_set(*record, "Error_no_exit_point") || flag_set(*record, "Error_too_high_mach")) {
            paragraphs.push_back(top_error_text(*record));
            return {join_paragraphs(paragraphs), false};
        }
        paragraphs.push_back(performance_report(*record, true, boundary_layer));
    }
    if (provenance && !paragraphs.empty()) paragraphs.push_back(provenance_line(*provenance) + "\n");
    return {join_paragraphs(paragraphs), true};
}

}  // namespace vantorel
