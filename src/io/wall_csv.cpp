#include "io/wall_csv.h"

#include <algorithm>

#include "core/format.h"

namespace vantorel {

std::string wall_to_csv(std::span<const double> x, std::span<const double> y)
{
    std::string out = "x_mm,y_mm\n";
    const std::size_t count = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < count; ++i) {
        out += format_real(x[i]);
        out += ',';
        out += format_real(y[i]);
        out += '\n';
    }
    return out;
}

}  // namespace vantorel
