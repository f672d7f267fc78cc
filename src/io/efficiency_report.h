#pragma once
// The efficiency report: the plain text that describes a TIC or TOP performance evaluation,
// built from the evaluation's record.
//
// Numbers are written in fixed-point notation with a set number of decimals. A number that
// is not finite is written "n/a", without its unit: with a Thrust of 0 the friction loss
// percentage (force / Thrust × 100) reads "Friction loss: n/a".
//
// The divergence loss is the record's `divergence_loss_percent` (the axial-momentum deficit
// over the ideal momentum thrust); a record without it gives F_div / Thrust × 100.
//
// When the record carries an estimate of the discretisation error of the expansion ratio,
// the nozzle length or the thrust coefficient (`ExpansionRatio_error`, `nozzle_length_error`,
// `Cf_error`: absolute, in the value's unit), that line shows the value, " ± " and the
// estimate's magnitude with the same decimals, before the unit: "Nozzle length: 4413.123 ±
// 2.071 mm". An estimate that is not finite reads "± n/a".
//
// A negative Thrust (a nozzle that expands far below the ambient pressure) gets the line
// "negative thrust: nozzle strongly overexpanded" right after the "Thrust: " line.
//
// The report functions read the record's entries by name and let the record's error (an
// std::out_of_range naming the entry) through when one is missing or of another kind.

#include <string>

namespace vantorel {

class Record;

// The TIC report: 33 lines (34 with negative thrust), no final line break. Reads `method`,
// `Mach_exit`, `P_Env`, `truncation`, `nozzle_length`, `ExpansionRatio`, `massflow`, `Thrust`,
// `F_pressure`, `F_pressure_percent`, `F_div`, `net_ER`, `F_b`, `net_Thrust`, `Isp`, `Cf`, and
// when present `divergence_loss_percent` and the three error estimates.
std::string tic_report(const Record& record);

// The TOP report: the TIC report with the truncation line replaced by the maximum and the exit
// angle of the contour (`Max Angle`, `Exit Angle`, degrees): 34 lines (35 with negative
// thrust), no final line break.
std::string top_report(const Record& record);

// The two lines on specific impulse and thrust coefficient with the boundary layer
// (`net_Isp`, `net_Cf`), with a final line break.
std::string boundary_layer_lines(const Record& record);

// What a TOP evaluation without a valid exit point reports (with the evaluation's reason when
// its record gives one), with a final line break.
std::string top_error_text(const Record& record);

struct EfficiencyReport {
    std::string text;
    bool exportable = false;  // whether the text may be exported as the efficiency data
};

// The report of one efficiency run: its paragraphs joined by single line breaks.
//  - No record, or the ideal-nozzle method: the note that there are no efficiency data; not
//    exportable.
//  - `tic_requested`: the TIC report, then the boundary-layer lines when `boundary_layer`.
//  - `top_requested`: the TOP error text, not exportable, when the record's
//    `Error_no_exit_point` or `Error_too_high_mach` is true; otherwise the TOP report, then
//    the boundary-layer lines when `boundary_layer`.
//  - Every other outcome is exportable (with neither request the text is empty).
EfficiencyReport efficiency_report(const Record* record, bool ideal, bool tic_requested, bool top_requested,
                                   bool boundary_layer);

}  // namespace vantorel
