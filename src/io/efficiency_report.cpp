#include "io/efficiency_report.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace vantorel {

namespace {

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value)) return "n/a";
    char buffer[384];  // room for the largest double in fixed notation
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// A value with `decimals` decimals, followed by " ± " and the magnitude of its error estimate
// with the same decimals when there is one; "n/a" for a number that is not finite.
std::string value_text(double value, int decimals, std::optional<double> error = std::nullopt)
{
    std::string out = fixed(value, decimals);
    if (error && std::isfinite(value)) out += " \u00b1 " + fixed(std::abs(*error), decimals);
    return out;
}

// One report line: label, the value (with its error estimate, if given) and its unit; a value
// that is not finite reads "n/a", without its unit.
std::string line(std::string_view label, double value, int decimals, std::string_view unit = "",
                 std::optional<double> error = std::nullopt)
{
    std::string out(label);
    out += value_text(value, decimals, error);
    if (std::isfinite(value)) out += unit;
    out += '\n';
    return out;
}

// The estimate of the discretisation error of the record's value `name` (absolute, in the
// value's unit), when the record has one as `name`_error.
std::optional<double> error_of(const Record& r, const std::string& name)
{
    const std::string key = name + "_error";
    if (!r.has(key)) return std::nullopt;
    return r.real(key);
}

// The report of either method; `angles` puts the TOP contour's angles where the TIC report
// has its truncation.
std::string report(const Record& r, bool angles)
{
    std::string out = "EFFICIENCY EVALUATION\n";
    out += std::string(21, '=') + "\n";
    out += "\n";
    out += "Method: " + r.text("method") + "\n";
    out += line("Design Mach: ", r.real("Mach_exit"), 3);
    out += line("Ambient Pressure: ", r.real("P_Env"), 3, " Pa");
    if (angles) {
        out += line("Maximum Contour Angle: ", r.real("Max Angle"), 3, " \u00b0");
        out += line("Contour Exit Angle: ", r.real("Exit Angle"), 3, " \u00b0");
    } else {
        out += line("Relative truncation: ", r.real("truncation"), 3, " %");
    }
    out += line("Nozzle length: ", r.real("nozzle_length"), 3, " mm", error_of(r, "nozzle_length"));
    out += "\n";

    const double thrust = r.real("Thrust");
    out += "IDEAL:\n";
    out += std::string(5, '-') + "\n";
    out += line("Expansion Ratio: ", r.real("ExpansionRatio"), 3, "", error_of(r, "ExpansionRatio"));
    out += line("Massflow: ", r.real("massflow"), 6, " kg/s");
    out += line("Thrust: ", thrust, 2, " N");
    // The exit pressure lies so far below the ambient one that the pressure term outweighs
    // the momentum of the jet: the sign is physical, and the reader should not take it for a
    // fault of the calculation.
    if (thrust < 0.0) out += "negative thrust: nozzle strongly overexpanded\n";
    out += line("Thrust - Pressure term: ", r.real("F_pressure"), 4, " N");
    out += line("Thrust - Pressure term percentage: ", r.real("F_pressure_percent"), 3, " %");
    out += "\n";

    const double f_div = r.real("F_div");
    out += "DIVERGENCE LOSS:\n";
    out += std::string(15, '-') + "\n";
    out += line("Divergence force: ", f_div, 4, " N");
    // Records that predate the loss over the ideal momentum thrust give it over the thrust.
    const double divergence_percent =
        r.has("divergence_loss_percent") ? r.real("divergence_loss_percent") : f_div / thrust * 100.0;
    out += line("Divergence loss: ", divergence_percent, 3, " %");
    out += "\n";

    const double f_b = r.real("F_b");
    out += "BOUNDARY LAYER LOSSES:\n";
    out += std::string(20, '-') + "\n";
    out += line("Expansion ratio incl. Boundary Layer: ", r.real("net_ER"), 3);
    out += line("Friction force: ", f_b, 4, " N");
    out += line("Friction loss: ", f_b / thrust * 100.0, 3, " %");
    out += line("Thrust incl. Boundary Layer: ", r.real("net_Thrust"), 3, " N");
    out += "\n";

    out += "OVERALL EFFICIENCY:\n";
    out += std::string(18, '-') + "\n";
    out += line("Isp: ", r.real("Isp"), 3, " s");
    // The report ends without a line break.
    out += "Thrust coefficient: " + value_text(r.real("Cf"), 5, error_of(r, "Cf"));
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

std::string tic_report(const Record& record) { return report(record, false); }

std::string top_report(const Record& record) { return report(record, true); }

std::string boundary_layer_lines(const Record& record)
{
    return line("Isp incl. Boundary Layer: ", record.real("net_Isp"), 3, " s") +
           line("Thrust coefficient incl. Boundary Layer: ", record.real("net_Cf"), 5);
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
                                   bool boundary_layer)
{
    if (record == nullptr || ideal)
        return {"No efficiency data available. Please use either method TIC or TOP.", false};

    std::vector<std::string> paragraphs;
    if (tic_requested) {
        paragraphs.push_back(tic_report(*record));
        if (boundary_layer) paragraphs.push_back(boundary_layer_lines(*record));
    }
    if (top_requested) {
        if (flag_set(*record, "Error_no_exit_point") || flag_set(*record, "Error_too_high_mach")) {
            paragraphs.push_back(top_error_text(*record));
            return {join_paragraphs(paragraphs), false};
        }
        paragraphs.push_back(top_report(*record));
        if (boundary_layer) paragraphs.push_back(boundary_layer_lines(*record));
    }
    return {join_paragraphs(paragraphs), true};
}

}  // namespace vantorel
