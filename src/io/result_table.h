#pragma once
// The results table of one run: one row per figure of merit (expansion ratio, length, exit
// radius, wall angles, thrust coefficient and specific impulse at ambient pressure and in
// vacuum, thrust, losses, c*), each with its unit and, where the run estimated it, the
// discretisation error. The window shows it, copies it as text and exports it as CSV.

#include <optional>
#include <string>
#include <vector>

#include "io/provenance.h"

namespace vantorel {

struct ResultRow {
    std::string quantity;         // "Expansion ratio"
    std::string unit;             // "mm", "%", "-" for a pure number
    std::optional<double> value;  // none: not computed for this run (shown as "n/a")
    int decimals = 3;             // fixed-point digits after the point, for value and error
    std::optional<double> error;  // ± estimate of the discretisation error, same unit
};

// The value as the table shows it: fixed point with the row's decimals, " ± " and the error
// where there is one; "n/a" for a missing or non-finite value.
std::string row_value_text(const ResultRow& row);

// Tab-separated lines "quantity<TAB>value<TAB>unit" under a header line, each ending in '\n'
// (what a spreadsheet accepts when pasted).
std::string result_table_text(const std::vector<ResultRow>& rows);

// CSV (RFC 4180): "quantity,value,error,unit", then one line per row with the value and the
// error as plain numbers (shortest form that reads back) and empty where there is none;
// fields with a comma or a quote are quoted. With a provenance, a "# " line of it first.
std::string result_table_csv(const std::vector<ResultRow>& rows,
                             const std::optional<Provenance>& provenance = std::nullopt);

}  // namespace vantorel
