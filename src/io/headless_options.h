#pragma once
// Command-line options of the headless calculation entry.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"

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
    std::optional<std::filesystem::path> stl;         // --stl FILE
    double chord_tolerance = 0.05;                    // --chord-tolerance MM, for --stl
    bool help = false;                                // --help
};

// --convergent, --chamber-radius MM and --convergent-angle DEG are --set convergent_section=1,
// chamber_radius=MM and convergent_half_angle_deg=DEG, in their place among the --set options.
//
// Throws UsageError (io/set_option.h) for an unknown option, a missing argument, a --set that
// parse_set_option refuses (malformed, an unknown key, a switch given another value than 0, 1,
// true or false), a length or angle that is not a number, a chord tolerance that is not a
// positive number or is given without --stl. Messages show the arguments with control
// characters escaped.
HeadlessOptions parse_headless_arguments(const std::vector<std::string>& args);

// The usage text printed by --help.
std::string headless_usage(const std::string& program);

}  // namespace vantorel
