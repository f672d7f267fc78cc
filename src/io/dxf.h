#pragma once
// The wall contour as a DXF drawing (AutoCAD 2010 format, version code AC1024), for CAD.
//
// The drawing is complete enough for strict CAD readers: a header with the version, the
// next free handle and millimetres as drawing units; the standard tables (viewport, line
// types, layers, text style, views, UCS, application ids, dimension style, block records);
// the model-space and paper-space blocks; and the object dictionaries with the "Model"
// and "Layout1" layouts and the plot-style placeholder the layers refer to. Every object
// has a unique handle and every owner reference points at an object of the drawing.
//
// Model space holds the wall on layer "NOZZLE_CONTOUR", by default as an open LWPOLYLINE
// (no widths, no bulges) through the points (x[i], y[i]) in order, for the indices both
// sequences have. Coordinates are written unchanged (millimetres; x along the axis, y the
// radius), each as the shortest decimal text that reads back to the same double.
//
// On request (DxfOptions) the wall is drawn smooth instead, as the interpolating cubic of
// io/wall_spline.h: either one SPLINE entity, or the polyline with points of that cubic
// inserted until every chord is within a tolerance of it. The symmetry axis and a throat
// marker can be added on layers of their own.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "io/provenance.h"

namespace vantorel {

// How the wall is drawn.
enum class WallForm {
    Polyline,       // the computed points joined by straight segments
    Spline,         // one SPLINE: the interpolating cubic as a B-spline, its fit points the computed points
    DensePolyline,  // the computed points and points of the cubic between them, within chord_tolerance_mm
};

struct DxfOptions {
    WallForm form = WallForm::Polyline;
    double chord_tolerance_mm = 0.05;  // largest distance of a chord from the cubic (DensePolyline)
    // A dash-dot LINE on layer "AXIS" along y = 0, a little beyond both ends of the wall.
    bool axis = false;
    // A LINE on layer "THROAT" across the throat, from (throat_x, 0) to (throat_x, throat_radius).
    bool throat_marker = false;
    double throat_x = 0.0, throat_radius = 0.0;
};

// The DXF text of the drawing. Throws std::invalid_argument when fewer than 2 points
// (of the indices both sequences have) are given, or when one of those points has a
// non-finite coordinate; the message says which.
std::string contour_dxf_text(std::span<const double> x, std::span<const double> y);

// The drawing with `options`; with the default options the same text as above. Also throws
// std::invalid_argument for a spline or dense wall of fewer than 2 distinct points, a chord
// tolerance that is not a positive number (or would need more than a million vertices),
// and a throat marker whose position is not finite or whose radius is not positive. With a
// provenance its line opens the file as a 999 comment group, ahead of the first section.
std::string contour_dxf_text(std::span<const double> x, std::span<const double> y, const DxfOptions& options,
                             const std::optional<Provenance>& provenance = std::nullopt);

// Writes contour_dxf_text(x, y) to `path`, creating or replacing the file atomically.
// Throws std::invalid_argument as contour_dxf_text does (nothing is written then) and
// FileError (io/atomic_file.h) when the file cannot be written; in both cases a previous
// file at `path` stays as it was.
void write_contour_dxf(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y);
void write_contour_dxf(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
                       const DxfOptions& options, const std::optional<Provenance>& provenance = std::nullopt);

}  // namespace vantorel
