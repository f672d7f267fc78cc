#pragma once
// A nozzle profile revolved about the x axis as a binary STL mesh, for CAD and 3-D printing.
//
// The profile (x along the axis, y the radius, mm) is used as the polyline it is. Around the
// axis it is split into n equal sectors, n the least number whose chords at the largest radius
// stray from the circle by at most the chord tolerance: r_max (1 - cos(pi / n)) <= tolerance.
//
// With no wall thickness the mesh is the closed gas volume: the revolved wall, closed at both
// ends by flat discs (fans of triangles about a vertex on the axis). With a thickness it is the
// wall itself: the revolved profile inside, its offset by the thickness along the outward
// normals outside, and flat rings joining the two at both ends.
//
// Every edge is shared by exactly two triangles, which run through it in opposite directions;
// normals point out of the solid and the vertices of each triangle run counter-clockwise seen
// from outside. The file: an 80-byte header naming the program (no date, so that equal inputs
// give equal files; with a provenance "Vantorel 0.1 <commit> <input sha256>", the hash cut
// where the 80 bytes end), the triangle count (uint32), then per triangle its normal and three
// vertices (float32 x, y, z each) and a zero uint16, all little endian.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "io/provenance.h"

namespace vantorel {

inline constexpr double default_chord_tolerance_mm = 0.05;

// The number of sectors around the axis for a largest radius r_max (mm).
int stl_sectors(double r_max, double chord_tolerance_mm);

// The binary STL text. Throws CalculationError for fewer than two distinct points, sequences
// of different lengths, a coordinate that is not finite, a radius that is not positive, a
// chord tolerance or thickness that is not a usable number, or a mesh beyond
// max_stl_triangles. Consecutive equal points are taken once.
std::string stl_binary(std::span<const double> x, std::span<const double> y,
                       double chord_tolerance_mm = default_chord_tolerance_mm, double thickness_mm = 0.0,
                       const std::optional<Provenance>& provenance = std::nullopt);

// The largest mesh written: 20 million triangles make a 1 GB file.
inline constexpr std::size_t max_stl_triangles = 20'000'000;

// Writes stl_binary(...) to `path` in one atomic write (io/atomic_file). Throws as
// stl_binary does, or FileError.
void write_stl(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
               double chord_tolerance_mm = default_chord_tolerance_mm, double thickness_mm = 0.0,
               const std::optional<Provenance>& provenance = std::nullopt);

}  // namespace vantorel
