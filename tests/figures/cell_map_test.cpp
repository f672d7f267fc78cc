/*
 * Checks that cell edges are derived from cell centres, and that an Axes turns away grids and
 * polygons whose arrays do not fit together, while a NaN value inside a well-formed grid is kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "figures/figure.h"

namespace vantorel {
namespace {

TEST(CellEdges, HalfWayBetweenCentresAndMirroredAtTheEnds)
{
    // Unevenly spaced values (a listed study axis) keep each cell around its own value.
    EXPECT_EQ(cell_edges({1.0, 2.0, 4.0}), (std::vector<double>{0.5, 1.5, 3.0, 5.0}));
    // A lone value has no neighbour to take a width from, so it gets 0.5 on either side.
    EXPECT_EQ(cell_edges({3.0}), (std::vector<double>{2.5, 3.5}));
    EXPECT_TRUE(cell_edges({}).empty());
}

TEST(CellMapArtist, RefusesAGridItsValuesDoNotFill)
{
    Figure figure;
    Axes* ax = figure.add_axes();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ax->cell_map(CellMap{.x = {1.0, 2.0}, .y = {5.0}, .values = {0.5, nan}});
    EXPECT_THROW(ax->cell_map(CellMap{.x = {1.0, 2.0}, .y = {5.0, 6.0}, .values = {0.5, 0.6}}), std::invalid_argument);
    // The count fits here; the descending x alone is the reason to refuse.
    EXPECT_THROW(ax->cell_map(CellMap{.x = {2.0, 1.0}, .y = {5.0}, .values = {0.5, 0.6}}), std::invalid_argument);
    EXPECT_THROW(ax->region(Region{.polygons = {Polygon{.x = {0.0, 1.0}, .y = {0.0}}}}), std::invalid_argument);
    // A refused call must leave nothing behind.
    const AxesSnapshot a = ax->snapshot();
    ASSERT_EQ(a.cell_maps.size(), 1u);
    EXPECT_TRUE(std::isnan(a.cell_maps[0].values[1]));
    EXPECT_TRUE(a.regions.empty());
    // Cleared with the other artists.
    ax->clear();
    EXPECT_TRUE(ax->snapshot().cell_maps.empty());
}

}  // namespace
}  // namespace vantorel
