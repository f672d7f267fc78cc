#pragma once
// The one place where the calculations' inputs are read from the parameter store: a design, a
// search's settings and the figures' options, each a plain value taken at one moment. What is
// read afterwards from the store (a window's edits) does not reach them.

#include <optional>
#include <string>
#include <string_view>

#include "contours/profile.h"
#include "core/design.h"
#include "figures/plot_options.h"
#include "io/parameters.h"
#include "optimization/optimization.h"

namespace vantorel {

// The design of the store's values. The reads throw CalculationError naming a key whose value
// is not a number; the ranges are checked by validate_calculation_inputs / validate_search_inputs.
NozzleDesign design_from_store(const Parameters& store);
SearchSettings search_settings_from_store(const Parameters& store);
PlotOptions plot_options_from_store(const Parameters& store);
// The convergent section the store describes for a throat of radius r_t; none while
// `convergent_section` is off. A 0 stands for its key's value relative to the throat: chamber
// radius 2 r_t, throat arc radius 1.5 r_t, chamber arc radius 1.0 r_t. Throws CalculationError
// ("Invalid parameter key = value: ...") for a value outside its key's accepted range;
// whether the pieces close is decided by convergent_joints.
std::optional<ConvergentSection> convergent_section_from_store(const Parameters& store, double r_t);
// Whether only a design search reads `key`: its method, grid, ranges, criteria and envelope.
// A contour or efficiency run does not.
bool is_search_setting(std::string_view key);
// Whether only the geometry exports read `key` (the convergent section before the throat).
bool is_export_setting(std::string_view key);
// The relative truncation as the store holds it, for the TIC summary: an integer stays one.
std::string truncation_text_from_store(const Parameters& store);

}  // namespace vantorel
