#pragma once
// One check of the inputs a run is about to use, before any work: a value a calculation
// cannot use is refused with a CalculationError that names the key, its value and the
// accepted range.

namespace vantorel {

// The keys the dispatcher's stages read, for the switches the store holds.
void validate_calculation_inputs();

// The same for a design search, with the search's own settings.
void validate_search_inputs();

// Largest resolution accepted: a construction needs about 700 bytes per n_lines^2 (peak
// resident memory of the headless entry: 447 MB at n_lines 800), so 1000 stays below 1 GB
// per construction, also with a search evaluating several designs at once.
inline constexpr int kMaxLines = 1000;

}  // namespace vantorel
