#pragma once
// The efficiency report: the plain text that describes a TIC or TOP performance evaluation,
// built from the evaluation's record. Every line says what its number is.
//
// The thrust is a ledger of differences that add up to the last digit shown: the 1-D ideal
// thrust at the wall's expansion ratio with the choked mass flow, less the thrust the design
// mass flow lacks against that flow, less the loss of the flow's shape (divergence and
// non-uniformity), is the thrust integrated over the exit plane; less the friction loss it is
// the net thrust. The printed differences are formed from the printed totals. Percentages are
// of the 1-D ideal thrust. A table gives the thrust coefficient and the specific impulse of
// the 1-D ideal nozzle, the exit plane and (with the boundary layer) the net thrust, at the
// ambient pressure and in vacuum.
//
// One format per quantity: forces with 1 decimal in N, thrust coefficients with 5, specific
// impulses with 2 in s, percentages with 3. A number that is not finite is written "n/a",
// without its unit.
//
// When the record carries an estimate of the discretisation error of the expansion ratio,
// the nozzle length or the thrust coefficient (`ExpansionRatio_error`, `nozzle_length_error`,
// `Cf_error`: absolute, in the value's unit), the value is followed by " ± " and the
// estimate's magnitude with the same decimals, before the unit: "Nozzle length: 4413.123 ±
// 2.071 mm". An estimate that is not finite reads "± n/a".
//
// A negative exit-plane thrust (a nozzle that expands far below the ambient pressure) gets
// the line "Negative thrust: the nozzle is strongly overexpanded." in the ledger.
//
// When the store names the propellant that filled its gas keys (io/propellants.h), a line
// "Propellant: LOX/RP-1, O/F 2.6, γ equilibrium at the throat (table)" follows the method:
// call the report with the store as the evaluation read it.
//
// The report functions read the record's entries by name and let the record's error (an
// std::out_of_range naming the entry) through when one is missing or of another kind.

#include <optional>
#include <string>

#include "io/provenance.h"

namespace vantorel {

class Record;

// The report of one evaluation, ending with one line break. `top` puts the parabola's wall
// angles (`Max Angle`, `Exit Angle`, degrees) where a TIC has its truncation; with
// `boundary_layer` the friction loss, the net thrust and the displaced wall's expansion ratio
// are given (`F_b`, `net_Thrust`, `net_ER`, `net_Cf`, `net_Isp`, `net_Cf_vac`, `net_Isp_vac`),
// without it a line says the friction was not included. Reads `method`, `Mach_exit`, `P_Env`,
// `truncation`, `nozzle_length`, `ExpansionRatio`, `massflow`, `massflow_1D`, `c_star`,
// `Thrust_1D`, `F_massflow`, `Thrust`, `F_pressure`, `Cf`, `Isp`, `Cf_vac`, `Isp_vac`,
// `Cf_1D`, `Isp_1D`, `Cf_1D_vac`, `Isp_1D_vac`, and the error estimates when present.
std::string performance_report(const Record& record, bool top, bool boundary_layer);

// What a TOP evaluation without a valid exit point reports (with the evaluation's reason when
// its record gives one), ending with one line break.
std::string top_error_text(const Record& record);

struct EfficiencyReport {
    std::string text;
    bool exportable = false;  // whether the text may be exported as the efficiency data
};

// The report of one efficiency run: its paragraphs separated by an empty line, the whole
// ending with one line break.
//  - No record, or the ideal-nozzle method: the note that there are no efficiency data; not
//    exportable.
//  - `tic_requested`: the TIC report.
//  - `top_requested`: the TOP error text, not exportable, when the record's
//    `Error_no_exit_point` or `Error_too_high_mach` is true; otherwise the TOP report.
//  - Every other outcome is exportable (with neither request the text is empty).
// An exportable report that is not empty ends with the provenance line (provenance_line) as
// its own paragraph when a provenance is given.
EfficiencyReport efficiency_report(const Record* record, bool ideal, bool tic_requested, bool top_requested,
                                   bool boundary_layer, const std::optional<Provenance>& provenance = std::nullopt);

}  // namespace vantorel
