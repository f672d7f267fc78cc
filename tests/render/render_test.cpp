#include <gtest/gtest.h>

#include <QImage>
#include <unistd.h>
#include <qcustomplot.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "figures/figure.h"
#include "figures/flow_field.h"
#include "render/render.h"
#include "test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A nozzle-like wall with a small net under it; velocity grows along x.
struct SmallNozzle {
    std::vector<double> wall_x, wall_y, x, y, v;

    SmallNozzle()
    {
        for (int i = 0; i <= 30; ++i) {
            wall_x.push_back(10.0 * i);
            wall_y.push_back(30.0 + 0.5 * std::pow(10.0 * i, 0.8));
        }
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 10; ++j) {
                x.push_back(10.0 * i + 5.0);
                y.push_back(j * 3.0);
                v.push_back(1000.0 + 5.0 * i + j);
            }
    }
    FlowFieldData data() const { return {wall_x, wall_y, {}, {}, x, y, v, v, v, v}; }
};

class Render : public test::FreshStore {
protected:
    void SetUp() override
    {
        clear_figure_registry();
        dir_ = fs::temp_directory_path() / ("vantorel_render_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override
    {
        clear_figure_registry();
        fs::remove_all(dir_);
    }

    static std::vector<QCPColorScale*> scales(QCustomPlot& plot)
    {
        std::vector<QCPColorScale*> found;
        for (auto* element : plot.plotLayout()->elements(true))
            if (auto* scale = qobject_cast<QCPColorScale*>(element)) found.push_back(scale);
        return found;
    }

    fs::path dir_;
};

TEST_F(Render, ExportsEveryRegisteredFigureAsPngAndSvg)
{
    parameters().set("show_velocity", true);
    const SmallNozzle nozzle;
    plot_flow_field(nullptr, nozzle.data(), FlowFieldMember::Ideal);             // 12 x 5 in
    plot_flow_field(nullptr, nozzle.data(), FlowFieldMember::BoundaryLayerTOP);  // default size

    const auto written = export_registered_figures(dir_, true);
    ASSERT_EQ(written, (std::vector<fs::path>{dir_ / "figure_1.png", dir_ / "figure_1.svg", dir_ / "figure_2.png",
                                              dir_ / "figure_2.svg"}));

    const QImage first(QString::fromStdString(written[0].string()));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(1200, 500));
    const QImage second(QString::fromStdString(written[2].string()));
    EXPECT_EQ(second.size(), QSize(640, 480));

    // Something was drawn: the image holds turbo's lowest colour (the slowest dots) and black.
    bool has_black = false;
    bool has_low_turbo = false;
    const QColor low(turbo_entry(0).r, turbo_entry(0).g, turbo_entry(0).b);
    for (int yy = 0; yy < first.height(); ++yy)
        for (int xx = 0; xx < first.width(); ++xx) {
            const QColor c = first.pixelColor(xx, yy);
            has_black |= c == QColor(0, 0, 0);
            has_low_turbo |= c == low;
        }
    EXPECT_TRUE(has_black);
    EXPECT_TRUE(has_low_turbo);

    std::ifstream svg(written[1]);
    const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Ideal Nozzle Contour"), std::string::npos);
    EXPECT_NE(text.find("Velocity [m/s]"), std::string::npos);
    EXPECT_NE(text.find("x [mm]"), std::string::npos);

    for (const auto& entry : fs::directory_iterator(dir_))  // no temporary files left behind
        EXPECT_EQ(entry.path().filename().string().front(), 'f') << entry.path();
}

TEST_F(Render, ColourScaleFollowsTheColourBars)
{
    const SmallNozzle nozzle;
    Figure figure(12.0, 5.0);
    Axes* ax = figure.add_axes();
    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 1200, 500));

    plot_flow_field(ax, nozzle.data(), FlowFieldMember::Ideal);
    render_axes(ax->snapshot(), plot);
    EXPECT_TRUE(scales(plot).empty());

    parameters().set("show_velocity", true);
    for (int redraw = 0; redraw < 2; ++redraw) {  // a redraw replaces the scale, never adds one
        plot_flow_field(ax, nozzle.data(), FlowFieldMember::Ideal);
        render_axes(ax->snapshot(), plot);
    }
    const auto found = scales(plot);
    ASSERT_EQ(found.size(), 1u);
    QCPColorScale* scale = found[0];
    EXPECT_EQ(scale->label(), "Velocity [m/s]");
    EXPECT_DOUBLE_EQ(scale->dataRange().lower, 1000.0);
    EXPECT_DOUBLE_EQ(scale->dataRange().upper, 1000.0 + 5.0 * 29 + 9);
    const QColor low(turbo_entry(0).r, turbo_entry(0).g, turbo_entry(0).b);
    const QColor high(turbo_entry(255).r, turbo_entry(255).g, turbo_entry(255).b);
    EXPECT_EQ(QColor(scale->gradient().color(0.0, QCPRange(0.0, 1.0))), low);
    EXPECT_EQ(QColor(scale->gradient().color(1.0, QCPRange(0.0, 1.0))), high);
    // 3 % of the axes box, to the pixel.
    EXPECT_NEAR(scale->barWidth(), 0.03 * plot.axisRect()->width(), 1.0);
    EXPECT_GT(scale->outerRect().left(), plot.axisRect()->rect().right());
}

TEST_F(Render, EqualAspectKeepsTheSetLimitsVisible)
{
    const SmallNozzle nozzle;
    Figure figure(12.0, 5.0);
    Axes* ax = figure.add_axes();
    plot_flow_field(ax, nozzle.data(), FlowFieldMember::Ideal);
    const auto snapshot = ax->snapshot();

    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 1200, 500));
    render_axes(snapshot, plot);

    const QCPRange xr = plot.xAxis->range();
    const QCPRange yr = plot.yAxis->range();
    const double x_scale = plot.axisRect()->width() / xr.size();
    const double y_scale = plot.axisRect()->height() / yr.size();
    EXPECT_TRUE(test::close(x_scale, y_scale, 0.01)) << x_scale << " vs " << y_scale;  // one pixel in ~100
    EXPECT_LE(xr.lower, snapshot.xlim->lower + 1e-9);
    EXPECT_GE(xr.upper, snapshot.xlim->upper - 1e-9);
    EXPECT_DOUBLE_EQ(yr.lower, -0.5);
    EXPECT_GE(yr.upper, snapshot.ylim->upper - 1e-9);
}

TEST_F(Render, ArtistsArePaintedInZOrder)
{
    // The wall (z 4) is drawn after the coloured dots (z 3), whatever the order of drawing.
    Figure figure;
    Axes* ax = figure.add_axes();
    Line wall;
    wall.x = {0.0, 1.0};
    wall.y = {0.0, 1.0};
    wall.z = 4.0;
    ax->plot(wall);
    Scatter dots;
    dots.x = {0.5};
    dots.y = {0.25};
    dots.z = 3.0;
    ax->scatter(dots);

    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 640, 480));
    render_axes(ax->snapshot(), plot);
    QList<QCPLayerable*> order;
    for (QCPLayerable* layerable : plot.layer("main")->children())
        if (qobject_cast<QCPAbstractPlottable*>(layerable)) order.push_back(layerable);
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(qobject_cast<QCPCurve*>(order[0]), nullptr);
    EXPECT_NE(qobject_cast<QCPCurve*>(order[1]), nullptr);
}

TEST_F(Render, UnwritablePathIsReported)
{
    fs::create_directories(dir_);
    const fs::path blocked = dir_ / "not_a_folder";
    std::ofstream(blocked) << "x";
    FigureSnapshot empty;
    EXPECT_TRUE(test::throws_with<std::runtime_error>([&] { export_png(empty, blocked / "figure.png"); },
                                                      (blocked / "figure.png").string()));
}

}  // namespace
}  // namespace vantorel
