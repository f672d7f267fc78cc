#pragma once
// The names figures give the three nozzles, in one place, so that every figure of a method
// and the window's texts call it the same.

#include <string>
#include <string_view>

namespace vantorel {

enum class Nozzle { Ideal, TIC, TOP };

// "Ideal contour", "Truncated ideal contour (TIC)", "Thrust-optimised parabola (TOP)".
inline std::string_view nozzle_name(Nozzle nozzle)
{
    switch (nozzle) {
    case Nozzle::Ideal: return "Ideal contour";
    case Nozzle::TIC: return "Truncated ideal contour (TIC)";
    case Nozzle::TOP: return "Thrust-optimised parabola (TOP)";
    }
    return "";
}

// The title of a figure of `nozzle`: its name alone for the contour, else followed by what the
// figure shows ("flow field", "performance", "search").
inline std::string figure_title(Nozzle nozzle, std::string_view shows = {})
{
    std::string title(nozzle_name(nozzle));
    if (!shows.empty()) title.append(" ").append(shows);
    return title;
}

}  // namespace vantorel
