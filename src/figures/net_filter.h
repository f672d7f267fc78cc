#pragma once
// Pieces the figures of a characteristic net share: the wall height that decides which net
// points lie inside the nozzle, the test for the net's placeholder point at the origin, and
// the removal of a colour bar an earlier flow-field drawing left beside the axes.

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/figure.h"

namespace vantorel {

// The wall height w(x): piecewise-linear through the wall points taken in ascending x and
// continued along the first and last segments beyond the ends, so that net points just
// outside the wall's x range are judged by the wall's trend rather than dropped or kept
// wholesale. Wall points with a NaN coordinate are left out.
class WallProfile {
public:
    // Throws std::invalid_argument, its message starting with `figure`, when fewer than two
    // different x remain.
    WallProfile(std::span<const double> x, std::span<const double> y, std::string_view figure)
    {
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
            if (!std::isnan(x[i]) && !std::isnan(y[i])) points_.emplace_back(x[i], y[i]);
        std::stable_sort(points_.begin(), points_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        if (points_.size() < 2 || !(points_.back().first > points_.front().first))
            throw std::invalid_argument(std::string(figure) + ": the wall needs points of at least two different x");
    }

    double operator()(double x) const
    {
        const auto after =
            std::upper_bound(points_.begin(), points_.end(), x, [](double v, const auto& p) { return v < p.first; });
        if (after == points_.begin()) {
            // Left of the wall: first segment of non-zero length.
            const auto next = std::find_if(points_.begin(), points_.end(),
                                           [&](const auto& p) { return p.first > points_.front().first; });
            return along(points_.front(), *next, x);
        }
        if (after == points_.end()) {
            // At or right of the last point: last segment of non-zero length.
            const auto prev = std::find_if(points_.rbegin(), points_.rend(),
                                           [&](const auto& p) { return p.first < points_.back().first; });
            return along(*prev, points_.back(), x);
        }
        return along(*(after - 1), *after, x);  // (after - 1)->first <= x < after->first
    }

private:
    static double along(const std::pair<double, double>& a, const std::pair<double, double>& b, double x)
    {
        return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
    }

    std::vector<std::pair<double, double>> points_;
};

// The net keeps a placeholder point at the origin that is no point of the flow.
inline bool is_origin_placeholder(double x, double y) { return std::abs(x) < 1e-12 && std::abs(y) < 1e-12; }

// Removes the colour bar attached to `ax` from its figure and drops the attachment.
inline void remove_attached_colorbar(Axes& ax)
{
    if (Axes* old_bar = ax.attached_cbar()) {
        ax.figure().remove_axes(old_bar);
        ax.set_attached_cbar(nullptr);
    }
}

}  // namespace vantorel
