#pragma once
// The nozzle wall as a solid-modelling CAD file: STEP (ISO 10303-21) or IGES 5.3, made with
// OpenCASCADE, in millimetres.
//
// The wall points (x[i], y[i]) (x along the axis, y the radius) are joined by the cubic
// B-spline that passes through every point (chord-length parameters), which is revolved
// 360 degrees about the x axis:
//
// - Body::Surface: the inner surface of the nozzle alone, one face (a shell, no solid).
// - Body::Shell: a solid wall `thickness_mm` thick. The outer profile is the B-spline
//   through the wall points moved by the thickness along the wall curve's normal, away from
//   the axis; where its ends do not
//   reach the planes x = x.front() and x = x.back() it is continued along its end tangent,
//   where it overshoots them it is cut there. Flat annular faces close both ends. The
//   closed profile (wall, exit plane, outer profile, inlet plane) is revolved into one solid.
//
// The files hold no date, login or host name: the same wall gives the same bytes. The
// STEP header names Vantorel and its version as the originating system, the IGES global
// section as the native system; both name the model "nozzle wall", leave author and
// organisation empty and carry the Unix epoch as their date. Given a provenance, its line is
// the second value of the STEP header's FILE_DESCRIPTION and the IGES start section (split
// into lines of at most 72 characters at its spaces).
// IGES is written in faces mode: each face is a trimmed surface (entity type 144).

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "io/provenance.h"

namespace vantorel {

// A wall that cannot be modelled (too few points, x not increasing, a radius not above
// zero, a non-finite number, a thickness not above zero or larger than the wall's radius of
// curvature allows) or a failure inside OpenCASCADE. The message says which.
class CadError : public std::runtime_error {
public:
    explicit CadError(const std::string& message) : std::runtime_error(message) {}
};

struct CadOptions {
    enum class Body { Surface, Shell };
    enum class StepSchema { AP214, AP242 };
    Body body = Body::Surface;
    double thickness_mm = 0;  // the wall thickness of Body::Shell
    StepSchema schema = StepSchema::AP214;
};

// The largest distance allowed between the interpolating curve and a wall point, mm.
inline constexpr double cad_fit_tolerance_mm = 1e-3;

// The model as STEP text (schema options.schema) or IGES text. Both sequences must have the
// same length, at least 2. Throws CadError.
std::string step_text(std::span<const double> x, std::span<const double> y, const CadOptions& options = {},
                      const std::optional<Provenance>& provenance = std::nullopt);
std::string iges_text(std::span<const double> x, std::span<const double> y, const CadOptions& options = {},
                      const std::optional<Provenance>& provenance = std::nullopt);

// Writes step_text / iges_text to `path`, creating or replacing it atomically. Throws
// CadError as the text functions do (nothing is written then) and FileError
// (io/atomic_file.h) when the file cannot be written; a previous file stays as it was.
void write_step(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
                const CadOptions& options = {}, const std::optional<Provenance>& provenance = std::nullopt);
void write_iges(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
                const CadOptions& options = {}, const std::optional<Provenance>& provenance = std::nullopt);

}  // namespace vantorel
