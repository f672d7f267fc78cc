#pragma once
// A wall contour as CSV text, for spreadsheets and other tools.

#include <optional>
#include <span>
#include <string>

#include "core/record.h"
#include "io/provenance.h"

namespace vantorel {

// The header line "x_mm,y_mm", then one "x,y" line per point in the program's real format,
// for the indices both sequences have. Every line ends with '\n'. With a provenance its line
// comes first as a comment, "# Vantorel 0.1, commit ..."; a reader skips lines starting "#"
// (pandas: comment='#'; numpy.loadtxt does by default).
std::string wall_to_csv(std::span<const double> x, std::span<const double> y,
                        const std::optional<Provenance>& provenance = std::nullopt);

// The wall of a result with what is known at its points: the wall angle (degrees; the flow
// angle the calculation gives at the wall where it has one, else the direction of the
// polyline: central differences, one-sided at the ends) and the wall Mach number (empty where
// the calculation gives none, as for a parabola without its flow field).
struct WallTable {
    Sequence x, y, angle_deg, Mach;
};
// From a record's contour_x/contour_y (or x_wall/y_wall) with theta_contour/Ma_contour or
// theta_wall/Mach_wall when they match the wall point by point; none without a wall.
std::optional<WallTable> wall_table_of(const Record& record);

// "x_mm,y_mm,wall_angle_deg,wall_Mach", then one line per point; an unknown Mach number is an
// empty field. The provenance comment first, as in wall_to_csv.
std::string wall_table_csv(const WallTable& wall, const std::optional<Provenance>& provenance = std::nullopt);

}  // namespace vantorel
