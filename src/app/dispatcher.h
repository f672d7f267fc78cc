#pragma once
// The calculation dispatcher: turns the method and stage switches of the parameter store
// into a sequence of calculations, lets each draw into one axes, and hands back the result
// of the last one that ran.

#include <optional>
#include <variant>

#include "core/record.h"

namespace vantorel {

class Axes;

namespace dispatch {

// Runs every stage whose switches are set, in the fixed order, each printing its stage line
// first; prints "end of program" and returns the last stage's result (nothing when no stage
// ran or `abort` is set). Without axes, and with neither optimisation switch set, the stages
// draw into a new figure of the registry. Errors of a stage end the call.
// (Not the program's main, whatever a checker takes it for: its errors reach the caller.)
std::optional<CalculationResult> main(Axes* ax);  // NOLINT(bugprone-exception-escape)

// The same with the performance evaluation of the chosen contour asked for: Get_Cf_TIC and
// Get_Cf_TOP read as the TIC and TOP switches (non-zero: on), whatever the store holds.
std::optional<CalculationResult> efficiency(Axes* ax);

}  // namespace dispatch
}  // namespace vantorel
