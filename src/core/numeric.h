#pragma once
// Elementary array helpers: evenly spaced grids and linear interpolation.

#include <cstddef>
#include <vector>

namespace vantorel {

// n evenly spaced values from start to stop, both included (one value, start, when n = 1).
// Computed as start + i*step with the last value set to stop exactly.
inline std::vector<double> linspace(double start, double stop, int n)
{
    std::vector<double> out;
    if (n <= 0) return out;
    out.reserve(static_cast<std::size_t>(n));
    if (n == 1) {
        out.push_back(start);
        return out;
    }
    const double step = (stop - start) / (n - 1);
    for (int i = 0; i < n - 1; ++i) out.push_back(start + i * step);
    out.push_back(stop);
    return out;
}

}  // namespace vantorel
