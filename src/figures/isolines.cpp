/*
 * Turns values at scattered points into contour segments in two passes that share one grid of
 * doubles. The first pass sorts the usable points into buckets, finds each grid node's neighbours
 * through them and stores a fitted value; a node without one keeps NaN. The second pass walks the
 * cells once per level and takes its values only from that grid, so NaN tells it where the net
 * ends. isoline_levels stands apart and merely proposes levels that can be passed in.
 */
#include "figures/isolines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "figures/net_filter.h"

namespace vantorel {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Points sorted into square buckets, for nearest-neighbour queries.
class PointBuckets {
public:
    // A counting sort. Each count is stored one slot further on, so the running sum turns
    // start_[b] into the number of points in earlier buckets: counts 2, 0, 3 give start_ 0, 2, 2,
    // 5, and bucket 2 owns order_[2] to order_[4]. Coordinates must be finite and size positive.
    PointBuckets(std::vector<double> x, std::vector<double> y, double x0, double y0, double size)
        : x_(std::move(x)), y_(std::move(y)), x0_(x0), y0_(y0), size_(size)
    {
        double x1 = x0, y1 = y0;
        for (std::size_t i = 0; i < x_.size(); ++i) x1 = std::max(x1, x_[i]), y1 = std::max(y1, y_[i]);
        nx_ = static_cast<int>((x1 - x0) / size) + 1;
        ny_ = static_cast<int>((y1 - y0) / size) + 1;
        start_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
        for (std::size_t i = 0; i < x_.size(); ++i) ++start_[bucket_of(x_[i], y_[i]) + 1];
        for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
        order_.resize(x_.size());
        // Write positions advance in a copy, because start_ must keep the bucket boundaries for
        // the queries.
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < x_.size(); ++i) order_[fill[bucket_of(x_[i], y_[i])]++] = i;
    }

    std::size_t size() const { return x_.size(); }
    double x(std::size_t i) const { return x_[i]; }
    double y(std::size_t i) const { return y_[i]; }

    // The `k` points nearest to (px, py) as (squared distance, index), nearest first; fewer
    // when the points are fewer. `skip` is left out (a point asking for its neighbours).
    std::vector<std::pair<double, std::size_t>> nearest(double px, double py, std::size_t k,
                                                        std::size_t skip = std::size_t(-1)) const
    {
        // Searches square rings of buckets outwards until no unvisited point can be nearer than
        // the k-th found. k must be at least 1, as found[k - 1] is read. Equal distances are
        // ordered by index.
        std::vector<std::pair<double, std::size_t>> found;
        const int ci = std::clamp(static_cast<int>((px - x0_) / size_), 0, nx_ - 1);
        const int cj = std::clamp(static_cast<int>((py - y0_) / size_), 0, ny_ - 1);
        const int rings = std::max(nx_, ny_);
        for (int ring = 0; ring <= rings; ++ring) {
            for (int i = ci - ring; i <= ci + ring; ++i)
                for (int j = cj - ring; j <= cj + ring; ++j) {
                    if (std::max(std::abs(i - ci), std::abs(j - cj)) != ring) continue;  // the ring only
                    if (i < 0 || j < 0 || i >= nx_ || j >= ny_) continue;
                    const std::size_t b = static_cast<std::size_t>(j) * nx_ + i;
                    for (std::size_t n = start_[b]; n < start_[b + 1]; ++n) {
                        const std::size_t p = order_[n];
                        if (p == skip) continue;
                        found.emplace_back((x_[p] - px) * (x_[p] - px) + (y_[p] - py) * (y_[p] - py), p);
                    }
                }
            // Every point of a later ring is at least `ring * size` away.
            if (found.size() >= k) {
                std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(k), found.end());
                // With buckets of side 1 and a query at 0.9, ring 0 may hold a point 0.8 away
                // while the next bucket has one only 0.1 away. Ring 0 therefore has a reach of 0;
                // after ring 1 it is 1 and the nearer point wins.
                const double reach = ring * size_;
                if (found[k - 1].first <= reach * reach) {
                    found.resize(k);
                    return found;
                }
            }
        }
        std::sort(found.begin(), found.end());
        if (found.size() > k) found.resize(k);
        return found;
    }

private:
    // Numbers buckets row by row; nearest repeats this formula for b, and the two must agree.
    std::size_t bucket_of(double x, double y) const
    {
        const int i = std::clamp(static_cast<int>((x - x0_) / size_), 0, nx_ - 1);
        const int j = std::clamp(static_cast<int>((y - y0_) / size_), 0, ny_ - 1);
        return static_cast<std::size_t>(j) * nx_ + i;
    }

    std::vector<double> x_, y_;
    double x0_, y0_, size_;
    int nx_ = 1, ny_ = 1;
    std::vector<std::size_t> start_;  // first entry of each bucket in order_
    std::vector<std::size_t> order_;
};

// The value at (px, py) of the plane fitted through the neighbours with weights 1/d²; their
// weighted mean when they lie on one line (the points on the axis).
double fitted_value(const PointBuckets& points, std::span<const double> values,
                    const std::vector<std::pair<double, std::size_t>>& near, double px, double py)
{
    // Normal equations of the fit, with coordinates relative to (px, py) so that the constant term
    // alone is the value there. near must not be empty, or the mean divides zero by zero.
    double s[3][3] = {}, r[3] = {}, sw = 0.0, swv = 0.0;
    for (const auto& [d2, i] : near) {
        // The floor keeps the weight finite when the query falls on a net point, which then
        // outweighs all its neighbours.
        const double w = 1.0 / std::max(d2, 1e-24);
        const double basis[3] = {1.0, points.x(i) - px, points.y(i) - py};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) s[a][b] += w * basis[a] * basis[b];
            r[a] += w * basis[a] * values[i];
        }
        sw += w, swv += w * values[i];
    }
    // Cramer's rule for the constant term of the 3 x 3 system.
    const auto det = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(s);
    // Dividing by the diagonal product makes the test independent of the units of x and y. Points
    // at (-1, 0) and (1, 0) around the origin with values 2 and 4 give s[2][2] = 0 and d = 0,
    // hence the mean 3. The negated comparison also sends NaN to the mean.
    const double scale = s[0][0] * s[1][1] * s[2][2];
    if (!(std::abs(d) > 1e-9 * std::abs(scale))) return swv / sw;
    double m[3][3];
    for (int a = 0; a < 3; ++a) {
        m[a][0] = r[a];
        m[a][1] = s[a][1];
        m[a][2] = s[a][2];
    }
    return det(m) / d;
}

// Rounds raw, which must be positive, up to the next nice number: 0.3 has decade 0.1 and becomes
// 0.5. Rounding up keeps the number of steps within the count asked for. The tolerance stops a raw
// step that is nice up to rounding from jumping to the next one.
double nice_step(double raw)
{
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * decade >= raw * (1.0 - 1e-12)) return m * decade;
    return 10.0 * decade;
}

}  // namespace

std::vector<double> isoline_levels(double vmin, double vmax, int count, bool logarithmic)
{
    std::vector<double> levels;
    // Written as a negation so that a NaN limit is rejected together with an empty range.
    if (!(vmax > vmin) || count < 1 || !std::isfinite(vmin) || !std::isfinite(vmax)) return levels;
    const auto inside = [&](double v) { return v > vmin && v < vmax; };
    // A range that reaches zero or below has no logarithm and falls through to even steps.
    if (logarithmic && vmin > 0.0) {
        const int first = static_cast<int>(std::floor(std::log10(vmin)));
        const int last = static_cast<int>(std::ceil(std::log10(vmax)));
        // Thins the levels until they fit. From 0.6 to 400 with a count of 6, mantissas 1, 2, 5
        // give eight levels, so 1, 3 is tried and gives six. The last set is kept even when it
        // exceeds count.
        for (const std::vector<double>& mantissas : {std::vector<double>{1, 2, 5}, {1, 3}, {1}}) {
            levels.clear();
            for (int e = first; e <= last; ++e)
                for (double m : mantissas)
                    if (const double v = m * std::pow(10.0, e); inside(v)) levels.push_back(v);
            if (static_cast<int>(levels.size()) <= count) break;
        }
        return levels;
    }
    const double step = nice_step((vmax - vmin) / count);
    // Multiples of the step, counted by an integer so that no rounding accumulates.
    for (auto k = static_cast<long long>(std::ceil(vmin / step)); static_cast<double>(k) * step < vmax; ++k)
        if (const double v = static_cast<double>(k) * step; inside(v)) levels.push_back(k == 0 ? 0.0 : v);
    return levels;
}

std::vector<IsolineLevel> trace_isolines(const IsolineField& field, std::span<const double> levels, int grid_nodes)
{
    const std::size_t n = field.x.size();
    if (field.y.size() != n || field.value.size() != n || field.wall_x.size() != field.wall_y.size())
        throw std::invalid_argument("isolines: the sequences differ in length");

    std::vector<double> px, py, pv;
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(field.x[i]) && std::isfinite(field.y[i]) && std::isfinite(field.value[i]))
            px.push_back(field.x[i]), py.push_back(field.y[i]), pv.push_back(field.value[i]);
    std::vector<IsolineLevel> out;
    // One entry per requested level, in the same order, even when nothing can be traced for it.
    for (double level : levels) out.push_back({level, {}, {}});
    if (px.size() < 3 || levels.empty()) return out;

    const auto [x0, x1] = std::minmax_element(px.begin(), px.end());
    const auto [y0, y1] = std::minmax_element(py.begin(), py.end());
    const double width = std::max(*x1 - *x0, 1e-12), height = std::max(*y1 - *y0, 1e-12);
    const double xmin = *x0, ymin = *y0;
    // On an even spread this side gives about four points to a bucket. The order of px is kept, so
    // an index from nearest also addresses pv and spacing.
    const PointBuckets points(px, py, xmin, ymin, std::sqrt(width * height / static_cast<double>(px.size())) * 2.0);

    // Each point's distance to its nearest neighbour: the net's local spacing.
    std::vector<double> spacing(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto near = points.nearest(points.x(i), points.y(i), 1, i);
        spacing[i] = near.empty() ? 0.0 : std::sqrt(near.front().first);
    }

    // Cells are square: an extent of 4 by 1 with 1024 nodes gives h = 0.0625 and 65 by 17 nodes,
    // the extra one per axis closing the last cell.
    const double h = std::sqrt(width * height / std::max(grid_nodes, 16));
    const int nx = static_cast<int>(std::ceil(width / h)) + 1;
    const int ny = static_cast<int>(std::ceil(height / h)) + 1;
    const bool walled = field.wall_x.size() >= 2;
    const std::optional<WallProfile> wall =
        walled ? std::optional<WallProfile>(std::in_place, field.wall_x, field.wall_y, "isolines") : std::nullopt;

    std::vector<double> grid(static_cast<std::size_t>(nx) * ny, kNaN);
    const auto at = [&](int i, int j) -> double& { return grid[static_cast<std::size_t>(j) * nx + i]; };
    constexpr std::size_t kNeighbours = 6;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double gx = xmin + i * h, gy = ymin + j * h;
            if (wall && gy > (*wall)(gx)) continue;
            const auto near = points.nearest(gx, gy, kNeighbours);
            if (near.empty()) continue;
            // Farther from the net than its spacing there (and the grid's): outside the net.
            if (std::sqrt(near.front().first) > 1.5 * std::max(spacing[near.front().second], h)) continue;
            at(i, j) = fitted_value(points, pv, near, gx, gy);
        }

    // Marching squares. Corners: 0 (i, j), 1 (i+1, j), 2 (i+1, j+1), 3 (i, j+1); edge e joins
    // corners e and e+1 (mod 4).
    for (IsolineLevel& line : out) {
        const double level = line.level;
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const std::array<double, 4> v = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                // One empty corner drops the whole cell, so lines stop at the last complete cell.
                if (std::any_of(v.begin(), v.end(), [](double c) { return std::isnan(c); })) continue;
                const std::array<double, 4> cx = {xmin + i * h, xmin + (i + 1) * h, xmin + (i + 1) * h, xmin + i * h};
                const std::array<double, 4> cy = {ymin + j * h, ymin + j * h, ymin + (j + 1) * h, ymin + (j + 1) * h};
                std::array<int, 4> crossed{};
                int count = 0;
                for (int e = 0; e < 4; ++e) {
                    const double a = v[e], b = v[(e + 1) % 4];
                    // A value equal to the level counts as above, so a walk round the four corners
                    // changes side 0, 2 or 4 times, never an odd number.
                    if ((a < level) != (b < level)) crossed[count++] = e;
                }
                if (count < 2) continue;
                const auto point_on = [&](int e) {
                    const int a = e, b = (e + 1) % 4;
                    // A crossed edge has unequal ends, so the divisor is not zero. Values 1 and 3
                    // with level 1.5 give t = 0.25.
                    const double t = (level - v[a]) / (v[b] - v[a]);
                    return std::pair{cx[a] + t * (cx[b] - cx[a]), cy[a] + t * (cy[b] - cy[a])};
                };
                const auto add = [&](int e1, int e2) {
                    const auto [ax, ay] = point_on(e1);
                    const auto [bx, by] = point_on(e2);
                    line.x.insert(line.x.end(), {ax, bx});
                    line.y.insert(line.y.end(), {ay, by});
                };
                if (count == 2) {
                    add(crossed[0], crossed[1]);
                } else {
                    // A saddle: the mean of the corners decides which corners the level separates.
                    const bool centre_below = (v[0] + v[1] + v[2] + v[3]) / 4.0 < level;
                    const bool corner0_below = v[0] < level;
                    // Corners 0, 4, 1, 5 at level 2 have the mean 2.5: the centre sides with
                    // corners 1 and 3, so edges 3 and 0 are joined round corner 0, and edges 1 and
                    // 2 round corner 2.
                    if (centre_below == corner0_below)
                        add(0, 1), add(2, 3);  // corners 1 and 3 cut off
                    else
                        add(3, 0), add(1, 2);  // corners 0 and 2 cut off
                }
            }
    }
    return out;
}

}  // namespace vantorel
