#pragma once
// STEP and IGES models made by the CAD exporter, a module of its own
// (libvantorel_cad_module.so, built from apps/cad_module.cpp over src/cad with OpenCASCADE)
// that is loaded at the first call: a headless run that writes no CAD model never loads
// OpenCASCADE. The window links src/cad directly and calls cad/cad_export.h itself.

#include <optional>
#include <span>
#include <string>

#include "app/module_loader.h"
#include "cad/cad_export.h"
#include "io/provenance.h"

namespace vantorel {

enum class CadFormat { Step, Iges };

// step_text or iges_text (cad/cad_export.h) of the wall, through the module. Throws CadError
// as they do, and ModuleError when the module cannot be loaded.
std::string cad_model_text(CadFormat format, std::span<const double> x, std::span<const double> y,
                           const CadOptions& options, const std::optional<Provenance>& provenance);

// The module and its entry (app/module_loader.h).
namespace cad_module {
inline constexpr ModuleInterface kModule{.file_name = "libvantorel_cad_module.so",
                                         .description = "CAD exporter",
                                         .interface_name = "vantorel CAD exporter 2",
                                         .entry = "vantorel_cad_model_text"};
// Sets `text` and returns true, or sets `error` (a CadError's message) and returns false.
using Entry = bool (*)(CadFormat format, std::span<const double> x, std::span<const double> y,
                       const CadOptions& options, const std::optional<Provenance>& provenance, std::string& text,
                       std::string& error);
}  // namespace cad_module

}  // namespace vantorel
