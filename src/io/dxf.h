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
// Model space holds one entity: an open LWPOLYLINE on layer "NOZZLE_CONTOUR" (no widths,
// no bulges) through the points (x[i], y[i]) in order, for the indices both sequences
// have. Coordinates are written unchanged (millimetres; x along the axis, y the radius),
// each as the shortest decimal text that reads back to the same double.

#include <filesystem>
#include <span>
#include <string>

namespace vantorel {

// The DXF text of the drawing. Throws std::invalid_argument when fewer than 2 points
// (of the indices both sequences have) are given, or when one of those points has a
// non-finite coordinate; the message says which.
std::string contour_dxf_text(std::span<const double> x, std::span<const double> y);

// Writes contour_dxf_text(x, y) to `path`, creating or replacing the file atomically.
// Throws std::invalid_argument as contour_dxf_text does (nothing is written then) and
// FileError (io/atomic_file.h) when the file cannot be written; in both cases a previous
// file at `path` stays as it was.
void write_contour_dxf(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y);

}  // namespace vantorel
