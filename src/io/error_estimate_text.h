#pragma once
// The one-line statement of a result's discretisation error estimate, for the console of
// the headless entry and the status bar of the window.

#include <optional>
#include <string>

#include "core/record.h"

namespace vantorel {

// "Discretisation error estimate (n_lines 40 against 20): Expansion Ratio ± 0.0769, Nozzle
// length ± 1.22 mm, Cf ± 0.000141" (three significant digits, magnitudes; Cf only when the
// record has it), or a line saying that the half net could not build the design. Nothing for
// a record without an estimate. `n_lines` is the resolution the result was computed with.
std::optional<std::string> error_estimate_text(const Record& r, int n_lines);

}  // namespace vantorel
