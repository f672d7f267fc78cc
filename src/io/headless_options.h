#pragma once
// Command-line options of the headless calculation entry.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"
#include "io/dxf.h"

namespace vantorel {

struct HeadlessOptions {
    std::optional<std::filesystem::path> project;     // --project FILE
    std::vector<std::pair<std::string, Value>> sets;  // --set KEY=VALUE, in order
    std::filesystem::path figures_dir = ".";          // --figures DIR
    bool svg = false;                                 // --svg
    bool figures = true;                              // --no-figures turns off
    std::optional<std::filesystem::path> record;      // --record FILE
    std::optional<std::filesystem::path> csv;         // --csv FILE
    std::optional<std::filesystem::path> report;      // --report FILE
    // The wall as a DXF drawing.
    std::optional<std::filesystem::path> dxf;  // --dxf FILE
    WallForm dxf_wall = WallForm::Polyline;    // --dxf-wall polyline|spline|dense
    bool dxf_axis = false;                     // --dxf-axis
    bool dxf_throat = false;                   // --dxf-throat
    double chord_tolerance_mm = 0.05;          // --chord-tolerance MM
    bool help = false;                         // --help
};

// Throws UsageError (io/set_option.h) for an unknown option, a missing argument or a
// --set that parse_set_option refuses (malformed, an unknown key, a switch given another
// value than 0, 1, true or false). Messages show the arguments with control characters
// escaped.
HeadlessOptions parse_headless_arguments(const std::vector<std::string>& args);

// The usage text printed by --help.
std::string headless_usage(const std::string& program);

}  // namespace vantorel
