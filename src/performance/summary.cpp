/*
 * Prints one finished evaluation as a fixed run of lines, with a rule between the blocks. The
 * values come ready from the evaluation, except the friction percentage, which is worked out here.
 * Units are literal text, so a field whose unit changes needs its line changed too.
 */
#include "performance/summary.h"

#include <string>

#include "core/console.h"

namespace vantorel {

void print_tic_summary(const Performance& p, std::string_view truncation_text)
{
    const char* rule = "-------------------";
    const double divergence_percent = p.divergence_loss_percent;
    console_print(rule);
    console_print("TIC Nozzle");
    console_print("Design Mach:", p.Mach_exit);
    console_print("Relative truncation:", std::string(truncation_text));
    console_print("Nozzle length:", p.nozzle_length, "[mm]");
    console_print(rule);
    console_print("IDEAL:");
    console_print("Expansion Ratio:", p.ExpansionRatio, "[]");
    console_print("massflow_exit:", p.massflow, "[kg/sec]");
    console_print("Thrust:", p.Thrust, "[N]");
    // Already contained in the thrust above, so not to be added to it; negative when the exit
    // plane's pressure lies below ambient on balance.
    console_print("Thrust - Pressure term:", p.F_pressure, "[N]");
    console_print("Thrust - Pressure term percentage:", p.F_pressure_percent, "[%]");
    console_print(rule);
    console_print("DIVERGENCE LOSS:");
    console_print("divergence Force.", p.F_div, "[N]");
    console_print("divergence Loss:", divergence_percent, "%");
    console_print(rule);
    console_print("BOUNDARY LAYER LOSSES:");
    console_print("net Expansion Ratio:", p.net_ER, "[]");
    console_print("friction Force:", p.F_b, "[N]");
    // Relative to the thrust before friction: 20 N of friction on 1000 N prints 2 %.
    console_print("friction Loss:", p.F_b / p.Thrust * 100.0, "%");
    console_print("net Thrust", p.net_Thrust, "[N]");
    console_print(rule);
    console_print("EFFICIENCY:");
    console_print("Isp:", p.Isp, "[sec]");
    console_print("Thrust Coefficient Cf:", p.Cf, "[]");
    console_print("net Isp:", p.net_Isp, "[sec]");
    console_print("net Thrust Coefficient Cf:", p.net_Cf, "[]");
}

}  // namespace vantorel
