#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "figures/isolines.h"

namespace vantorel {
namespace {

// Scattered points in [0, w] x [0, h], the same on every run.
struct Cloud {
    std::vector<double> x, y, v;
    Cloud(int n, double w, double h, double (*f)(double, double))
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> ux(0.0, w), uy(0.0, h);
        for (int i = 0; i < n; ++i) {
            x.push_back(ux(random));
            y.push_back(uy(random));
            v.push_back(f(x.back(), y.back()));
        }
    }
};

TEST(Isolines, NiceLevelsInsideTheRange)
{
    struct Case {
        double vmin, vmax;
        int count;
        bool log;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {1.07, 4.75, 10, false, {1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5}},
        {0.0, 1.0, 4, false, {0.25, 0.5, 0.75}},  // the ends themselves are no isolines
        {-3.0, 3.0, 3, false, {-2.0, 0.0, 2.0}},  // zero exactly, not a rounding residue
        {2e3, 1.2e7, 10, true, {3e3, 1e4, 3e4, 1e5, 3e5, 1e6, 3e6, 1e7}},
        {2e3, 1.2e7, 20, true, {5e3, 1e4, 2e4, 5e4, 1e5, 2e5, 5e5, 1e6, 2e6, 5e6, 1e7}},
        {5.0, 5.0, 10, false, {}},  // a uniform field has none
    };
    for (const Case& c : cases) {
        const auto levels = isoline_levels(c.vmin, c.vmax, c.count, c.log);
        ASSERT_EQ(levels.size(), c.levels.size()) << c.vmin << ".." << c.vmax;
        for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], c.levels[i], 1e-9 * c.vmax) << i;
    }
}

// The plane fitted through the neighbours of a node reproduces a linear field, and marching
// squares interpolates linearly along the cell edges: every traced point lies on its level.
TEST(Isolines, ALinearFieldIsTracedExactly)
{
    const Cloud cloud(3000, 10.0, 5.0, [](double x, double y) { return 2.0 * x + 3.0 * y; });
    const std::vector<double> levels{5.0, 10.0, 20.0};
    const auto traced = trace_isolines({.x = cloud.x, .y = cloud.y, .value = cloud.v}, levels, 5000);
    ASSERT_EQ(traced.size(), 3u);
    for (const IsolineLevel& line : traced) {
        ASSERT_GT(line.x.size(), 20u) << line.level;
        ASSERT_EQ(line.x.size() % 2, 0u);
        for (std::size_t k = 0; k < line.x.size(); ++k)
            EXPECT_NEAR(2.0 * line.x[k] + 3.0 * line.y[k], line.level, 1e-9) << line.level;
    }
}

// A curved field (the distance from the origin) is traced to within the grid spacing, only
// below the wall, and only where the net has points.
TEST(Isolines, CurvedFieldFollowsTheRadiusBelowTheWallAndInsideTheNet)
{
    Cloud cloud(4000, 10.0, 5.0, [](double x, double y) { return std::hypot(x, y); });
    // A net that ends at x = 6: no isolines beyond it, however far a plane would reach.
    for (std::size_t i = 0; i < cloud.x.size(); ++i)
        if (cloud.x[i] > 6.0) cloud.v[i] = std::nan("");
    const std::vector<double> wall_x{0.0, 10.0}, wall_y{4.0, 4.0};
    const std::vector<double> levels{3.0, 5.0};
    const auto traced = trace_isolines(
        {.x = cloud.x, .y = cloud.y, .value = cloud.v, .wall_x = wall_x, .wall_y = wall_y}, levels, 20000);
    const double spacing = std::sqrt(6.0 * 5.0 / 20000.0) * 2.0;
    for (const IsolineLevel& line : traced) {
        ASSERT_FALSE(line.x.empty()) << line.level;
        for (std::size_t k = 0; k < line.x.size(); ++k) {
            EXPECT_NEAR(std::hypot(line.x[k], line.y[k]), line.level, 0.02 * line.level) << line.level;
            EXPECT_LE(line.y[k], 4.0 + 1e-9);
            EXPECT_LE(line.x[k], 6.0 + spacing);
        }
    }
}

TEST(Isolines, RefusesSequencesOfDifferentLength)
{
    const std::vector<double> a{1.0, 2.0, 3.0}, b{1.0, 2.0};
    const std::vector<double> levels{1.5};
    EXPECT_THROW(trace_isolines({.x = a, .y = b, .value = a}, levels), std::invalid_argument);
}

}  // namespace
}  // namespace vantorel
