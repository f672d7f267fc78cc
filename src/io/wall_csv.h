#pragma once
// A wall contour as CSV text, for spreadsheets and other tools.

#include <span>
#include <string>

namespace vantorel {

// The header line "x_mm,y_mm", then one "x,y" line per point in the program's real format,
// for the indices both sequences have. Every line ends with '\n'.
std::string wall_to_csv(std::span<const double> x, std::span<const double> y);

}  // namespace vantorel
