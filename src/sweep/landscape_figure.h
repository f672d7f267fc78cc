#pragma once
// The landscape of a trade study: one result column of its rows coloured over two varied keys,
// with the designs that failed or that break a verdict hatched, the optimum marked and
// isolines of the nozzle length; over one varied key, the column as a line.
//
// The optimum is the design of highest thrust coefficient (or of the figure of merit shown, see
// optimum_measure) among those that have a result, meet the Summerfield criterion and lie
// within the envelope: the design a trade study is run to find.

#include <string>
#include <string_view>
#include <vector>

#include "sweep/sweep.h"

namespace vantorel {

class Axes;

struct LandscapeOptions {
    std::string column = "Cf";  // a result column (sweep_result_columns) or a varied key
    std::string x_key{};        // a varied key; empty: the first axis
    std::string y_key{};        // a varied key; empty: the second axis (none for a 1-axis study)
    bool length_isolines = true;
};

// The legend entries of the hatched cells and of the optimum.
inline constexpr const char* kFailedDesignsLabel = "Failed designs";
inline constexpr const char* kSeparationLabel = "Separation (Summerfield)";
inline constexpr const char* kOutsideEnvelopeLabel = "Outside envelope";
inline constexpr const char* kOptimumLabel = "Optimum";  // followed by ": Cf 1.2345"
inline constexpr const char* kLengthIsolinesLabel = "Length [mm]";

// The figure of merit a landscape of `column` marks its optimum by: the column itself where it
// is one (Cf, Isp_s, Cf_vac, Isp_vac_s: higher is better), else Cf. A study over the O/F shown
// by its vacuum Isp is run to find the O/F of highest vacuum Isp, not of highest Cf.
std::string_view optimum_measure(std::string_view column);
// The design of highest `measure` among those that have a result and pass both verdicts (see
// above); null when none does.
const SweepRow* sweep_optimum(const SweepTable& table, std::string_view measure);

// How a figure names a column or a varied key on an axis or a colour bar: "Thrust coefficient
// Cf [-]", "Exit Mach number [-]" (the window's label of a store key); the name itself when
// it has none.
std::string landscape_axis_label(std::string_view column);

// Clears `ax` (with the colour bar it had) and draws the landscape. With a null `ax` the
// drawing goes to a new registered figure, which the headless entries export with the others.
// A study of more than two axes is shown over x and y with the other keys held at the
// optimum's values (the first row's without an optimum); the title names them.
//
// Throws std::invalid_argument naming what is wrong when the table has no axis or no row, a
// key is not one of its axes, x and y are the same key, or the column is unknown.
void draw_landscape(Axes* ax, const SweepTable& table, const LandscapeOptions& options = {});

}  // namespace vantorel
