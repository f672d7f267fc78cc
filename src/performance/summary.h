#pragma once
// The console summary of a TIC evaluation: design, ideal thrust, divergence and friction
// losses, efficiency, as 28 lines.

#include <string_view>

#include "performance/cf_main.h"

namespace vantorel {

// `truncation_text` is the relative truncation as the user gave it (an integer stays one).
void print_tic_summary(const Performance& p, std::string_view truncation_text);

}  // namespace vantorel
