/*
 * Chooses between three results: no text without nozzle_length_error, a refusal when it is null,
 * otherwise the magnitudes.
 */
#include "io/error_estimate_text.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace vantorel {

std::optional<std::string> error_estimate_text(const Record& r, int n_lines)
{
    if (!r.has("nozzle_length_error")) return std::nullopt;
    std::ostringstream s;
    if (r.is_null("nozzle_length_error")) {
        // The half net's size is worked out here, not read from the record; integer division
        // prints 20 for 40 and for 41.
        s << "Discretisation error estimate: none (n_lines " << n_lines / 2 << " cannot build this design)";
        return s.str();
    }
    s << std::setprecision(3);
    s << "Discretisation error estimate (n_lines " << n_lines << " against "
      << static_cast<int>(r.real("error_estimate_n_lines")) << "): Expansion Ratio \u00b1 "
      << std::abs(r.real("ExpansionRatio_error")) << ", Nozzle length \u00b1 "
      << std::abs(r.real("nozzle_length_error")) << " mm";
    if (r.has("Cf_error")) s << ", Cf \u00b1 " << std::abs(r.real("Cf_error"));
    return s.str();
}

}  // namespace vantorel
