#include <gtest/gtest.h>

#include <QImage>
#include <qcustomplot.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "figures/figure.h"
#include "render/render.h"

namespace vantorel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 3 x 2 map with one blank cell and one hatched cell, as a trade-study landscape has them.
AxesSnapshot small_map()
{
    Figure figure;
    Axes* ax = figure.add_axes();
    ax->cell_map(CellMap{.x = {1.0, 2.0, 3.0}, .y = {10.0, 20.0}, .values = {0.0, 0.5, 1.0, 0.25, kNaN, 0.75}});
    ax->region(Region{.polygons = {Polygon{.x = {2.5, 3.5, 3.5, 2.5}, .y = {15.0, 15.0, 25.0, 25.0}}},
                      .hatch = Hatch::Cross,
                      .color = Color{200, 0, 0},
                      .label = "Failed designs"});
    return ax->snapshot();
}

QColor pixel_at(const QImage& image, QCustomPlot& plot, double x, double y)
{
    return image.pixelColor(static_cast<int>(std::lround(plot.xAxis->coordToPixel(x))),
                            static_cast<int>(std::lround(plot.yAxis->coordToPixel(y))));
}

TEST(RenderCellMap, CellsTakeTheirColoursAndBlankCellsShowTheBackground)
{
    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 640, 480));
    const AxesSnapshot axes = small_map();
    render_axes(axes, plot);
    plot.replot();
    const QImage image = plot_image(plot, 1.0);
    const Normalize norm{0.0, 1.0};
    // Row by row: (1, 10) holds 0, (3, 10) holds 1, (1, 20) holds 0.25.
    for (auto [x, y, v] : {std::tuple{1.0, 10.0, 0.0}, {3.0, 10.0, 1.0}, {1.0, 20.0, 0.25}, {2.0, 10.0, 0.5}}) {
        const Color c = map_color(ColorMap::Turbo, norm, v);
        EXPECT_EQ(pixel_at(image, plot, x, y), QColor(c.r, c.g, c.b)) << x << ", " << y;
    }
    // The blank cell: the canvas's white, away from the hatch beside it.
    EXPECT_EQ(pixel_at(image, plot, 2.0, 20.0), QColor(Qt::white));
    // The data range reaches the cells' outer edges.
    bool found = false;
    QCPRange keys;
    for (int i = 0; i < plot.plottableCount(); ++i) {
        bool here = false;
        const QCPRange r = plot.plottable(i)->getKeyRange(here);
        if (here)
            keys = found ? QCPRange(std::min(keys.lower, r.lower), std::max(keys.upper, r.upper)) : r, found = true;
    }
    EXPECT_DOUBLE_EQ(keys.lower, 0.5);
    EXPECT_DOUBLE_EQ(keys.upper, 3.5);
}

TEST(RenderCellMap, HatchedRegionHasItsLegendEntryAndLetsTheMapShowThrough)
{
    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 640, 480));
    render_axes(small_map(), plot);
    plot.replot();
    ASSERT_EQ(plot.legend->itemCount(), 1);
    auto* item = qobject_cast<QCPPlottableLegendItem*>(plot.legend->item(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->plottable()->name(), QStringLiteral("Failed designs"));

    // Inside the hatched cell (value 0.75): hatch lines in red, the map's colour between them.
    const QImage image = plot_image(plot, 1.0);
    const Color under = map_color(ColorMap::Turbo, Normalize{0.0, 1.0}, 0.75);
    int hatch = 0, map = 0;
    for (double x = 2.6; x < 3.4; x += 0.01) {
        const QColor c = pixel_at(image, plot, x, 20.0);
        if (c == QColor(200, 0, 0)) ++hatch;
        if (c == QColor(under.r, under.g, under.b)) ++map;
    }
    EXPECT_GT(hatch, 0);
    EXPECT_GT(map, hatch);
    // And the whole figure exports.
    FigureSnapshot figure;
    figure.axes.push_back(small_map());
    EXPECT_FALSE(render_png(figure).empty());
}

}  // namespace
}  // namespace vantorel
