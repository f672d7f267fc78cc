#pragma once
// The characteristic flow field inside a given wall: the TOP wall with its throat arc and
// parabola, and any wall given as a polyline of straight segments.

#include <optional>

#include "core/record.h"

namespace vantorel {

class Axes;

// Net inside the TOP wall: Sauer line and kernel, then lines whose wall point lies on the
// throat arc and, past the steepest wall segment, on the parabola, until the wall's exit.
// Absent angles come from the store, and from the angle table when the store holds no value.
// Returns the TOP flow record, or its failure form (three flags, all true) when the net
// breaks down or a characteristic misses the wall. Throws CalculationError with the critical
// numerical error when a characteristic no longer reaches the throat arc.
Record run_TOP_flow(Axes* ax, bool no_plot, bool no_print, std::optional<double> Mach_exit,
                    std::optional<double> theta_max_deg, std::optional<double> theta_exit_deg);

// Net inside the TOP wall taken as a polyline: every wall point on the segment that the
// incoming characteristic meets. Returns the nine sequences of the general flow.
GeneralFlowResult run_Gen_Con_flow(Axes* ax, bool no_plot, bool no_print, std::optional<double> Mach_exit,
                                   std::optional<double> theta_max_deg, std::optional<double> theta_exit_deg);

}  // namespace vantorel
