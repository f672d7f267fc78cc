#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <qcustomplot.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "figures/figure.h"
#include "figures/flow_field.h"
#include "io/parameters.h"
#include "render/render.h"
#include "test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A nozzle-like wall with a small net under it; velocity grows along x. Stretched by
// (sx, sy), 300 x 78 mm becomes any length and exit radius.
struct SmallNozzle {
    std::vector<double> wall_x, wall_y, x, y, v;

    explicit SmallNozzle(double sx = 1.0, double sy = 1.0)
    {
        for (int i = 0; i <= 30; ++i) {
            wall_x.push_back(sx * 10.0 * i);
            wall_y.push_back(sy * (30.0 + 0.5 * std::pow(10.0 * i, 0.8)));
        }
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 10; ++j) {
                x.push_back(sx * (10.0 * i + 5.0));
                y.push_back(sy * j * 3.0);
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
    plot_flow_field(nullptr, nozzle.data(), FlowFieldMember::Ideal, test::stored_plot_options());  // 12 x 5 in
    plot_flow_field(nullptr, nozzle.data(), FlowFieldMember::BoundaryLayerTOP,
                    test::stored_plot_options());  // default size

    const auto written = export_registered_figures(dir_, true);
    ASSERT_EQ(written, (std::vector<fs::path>{dir_ / "figure_1.png", dir_ / "figure_1.svg", dir_ / "figure_2.png",
                                              dir_ / "figure_2.svg"}));

    // Report width, and the height the drawing needs: no wide empty bands above and below the
    // flat, equal-aspect nozzle (at most a few percent of white rows at either edge).
    const QImage first(QString::fromStdString(written[0].string()));
    ASSERT_FALSE(first.isNull());
    const QImage second(QString::fromStdString(written[2].string()));
    for (const QImage* image : {&first, &second}) {
        EXPECT_EQ(image->width(), kReportPixelWidth);
        const auto blank_row = [&](int row) {
            for (int col = 0; col < image->width(); ++col)
                if (image->pixelColor(col, row) != QColor(Qt::white)) return false;
            return true;
        };
        int top = 0;
        while (top < image->height() && blank_row(top)) ++top;
        int bottom = 0;
        while (bottom < image->height() && blank_row(image->height() - 1 - bottom)) ++bottom;
        EXPECT_LT(top + bottom, image->height() / 10) << "blank rows: " << top << " above, " << bottom << " below";
    }
    EXPECT_LT(first.height(), 1600 * 5 / 12) << "cropped below the figure's own 12 x 5 shape";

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
    EXPECT_NE(text.find("Ideal contour flow field"), std::string::npos);
    EXPECT_NE(text.find("Velocity [m/s]"), std::string::npos);
    EXPECT_NE(text.find("x [mm]"), std::string::npos);

    for (const auto& entry : fs::directory_iterator(dir_))  // no temporary files left behind
        EXPECT_EQ(entry.path().filename().string().front(), 'f') << entry.path();
}

// Labels of a dense net are shown only where they fit: inside the axes box and clear of each
// other, for the view painted, also after zooming in.
TEST(RenderLabels, ShownOnlyInsideTheAxesAndWithoutOverlap)
{
    AxesSnapshot axes;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 40; ++j)
            axes.texts.push_back(Text{.x = -2.0 + 0.25 * i, .y = -1.0 + 0.3 * j, .text = "4.750", .declutter = true});
    axes.xlim = AxisLimits{0.0, 10.0};
    axes.ylim = AxisLimits{0.0, 10.0};
    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 500, 400));
    render_axes(axes, plot);

    const auto check = [&](const char* view) {  // judged at every repaint
        plot.replot();
        const QRectF box = plot.axisRect()->rect();
        std::vector<QRectF> shown;
        for (int k = 0; k < plot.itemCount(); ++k) {
            auto* item = qobject_cast<QCPItemText*>(plot.item(k));
            if (!item || !item->visible()) continue;
            const QPointF at = item->position->pixelPosition();
            const QSizeF size = QFontMetricsF(item->font()).size(0, item->text());
            const QRectF rect(at.x(), at.y() - size.height(), size.width(), size.height());
            EXPECT_TRUE(box.contains(rect)) << view << ": a label spills past the axes";
            for (const QRectF& other : shown) EXPECT_FALSE(other.intersects(rect)) << view << ": labels overlap";
            shown.push_back(rect);
        }
        EXPECT_GT(shown.size(), 10u) << view;
        EXPECT_LT(shown.size(), axes.texts.size() / 4) << view;
    };
    check("fitted view");
    plot.xAxis->setRange(2.0, 4.0);  // zoomed in: the labels that now fit come to view
    plot.yAxis->setRange(2.0, 4.0);
    check("zoomed view");
}

// A title wider than the canvas is broken between words, never cut off; labelled series, and
// only they, stand in the legend.
TEST(RenderLayout, LongTitlesWrapAndLabelledSeriesFormTheLegend)
{
    AxesSnapshot axes;
    axes.title = "Thrust-optimised parabola (TOP) flow field with boundary layer";
    axes.lines.push_back(Line{.x = {0.0, 1.0}, .y = {0.0, 1.0}, .label = "Wall"});
    axes.lines.push_back(Line{.x = {0.0, 1.0}, .y = {1.0, 0.0}});
    axes.scatters.push_back(Scatter{.x = {0.5}, .y = {0.5}, .label = "Net points"});
    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 260, 300));
    render_axes(axes, plot);

    QCPTextElement* title = nullptr;
    for (QCPLayoutElement* element : plot.plotLayout()->elements(false))
        if (auto* t = qobject_cast<QCPTextElement*>(element)) title = t;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().contains('\n'));
    EXPECT_EQ(title->text().simplified(), QString::fromStdString(axes.title));
    EXPECT_LE(static_cast<const QCPLayoutElement*>(title)->minimumOuterSizeHint().width(), 260);

    ASSERT_TRUE(plot.legend->visible());
    QStringList names;
    for (int i = 0; i < plot.legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot.legend->item(i)))
            names << item->plottable()->name();
    EXPECT_EQ(names, QStringList({"Net points", "Wall"}));
    EXPECT_LE(plot.legend->outerRect().right(), 260) << "the legend wraps to the canvas";
}

TEST_F(Render, ColourScaleFollowsTheColourBars)
{
    const SmallNozzle nozzle;
    Figure figure(12.0, 5.0);
    Axes* ax = figure.add_axes();
    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 1200, 500));

    plot_flow_field(ax, nozzle.data(), FlowFieldMember::Ideal, test::stored_plot_options());
    render_axes(ax->snapshot(), plot);
    EXPECT_TRUE(scales(plot).empty());

    parameters().set("show_velocity", true);
    for (int redraw = 0; redraw < 2; ++redraw) {  // a redraw replaces the scale, never adds one
        plot_flow_field(ax, nozzle.data(), FlowFieldMember::Ideal, test::stored_plot_options());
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

// Equal aspect with set limits, as the flow-field figures have them: the limits are shown as
// set, a millimetre is as long in x as in y, and the box that shrinks for it keeps the title
// just above it and the colour bar right beside it, everything inside the figure.
void expect_limits_in_a_fitted_box(QCustomPlot& plot, const AxesSnapshot& axes)
{
    const QRect view = plot.viewport();
    const QRect box = plot.axisRect()->rect();
    const QCPRange xr = plot.xAxis->range();
    const QCPRange yr = plot.yAxis->range();
    const double x_span = axes.xlim->upper - axes.xlim->lower;
    const double y_span = axes.ylim->upper - axes.ylim->lower;
    EXPECT_NEAR(xr.lower, axes.xlim->lower, 1e-9 * x_span);
    EXPECT_NEAR(xr.upper, axes.xlim->upper, 1e-9 * x_span);
    EXPECT_NEAR(yr.lower, axes.ylim->lower, 1e-9 * y_span);
    EXPECT_NEAR(yr.upper, axes.ylim->upper, 1e-9 * y_span);
    EXPECT_TRUE(test::close(box.width() / xr.size(), box.height() / yr.size(), 0.01)) << "pixels per mm";

    EXPECT_TRUE(view.contains(plot.axisRect()->outerRect())) << "tick labels and axis labels inside the figure";
    QCPTextElement* title = nullptr;
    for (auto* element : plot.plotLayout()->elements(false))
        if (auto* text = qobject_cast<QCPTextElement*>(element)) title = text;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(view.contains(title->outerRect()));
    EXPECT_LE(title->rect().bottom(), box.top());
    EXPECT_LE(box.top() - title->rect().bottom(), 40) << "title stays above the box";

    ASSERT_EQ(axes.colorbars.size(), 1u);
    std::vector<QCPColorScale*> found;
    for (auto* element : plot.plotLayout()->elements(false))
        if (auto* scale = qobject_cast<QCPColorScale*>(element)) found.push_back(scale);
    ASSERT_EQ(found.size(), 1u);
    const QRect bar = found[0]->axis()->axisRect()->rect();
    EXPECT_NEAR(bar.left() - box.right() - 1, std::lround(axes.colorbars[0].pad * kExportDpi), 1) << "gap to the bar";
    EXPECT_NEAR(bar.width(), axes.colorbars[0].width_fraction * box.width(), 1.0);
    EXPECT_EQ(bar.top(), box.top());
    EXPECT_EQ(bar.bottom(), box.bottom());
    EXPECT_TRUE(view.contains(found[0]->outerRect())) << "bar labels inside the figure";
}

TEST_F(Render, EqualAspectShowsTheSetLimitsInAFittedBox)
{
    struct Case {
        const char* name;
        double sx, sy;  // nozzle stretch
        QSize view;
    };
    const Case cases[] = {
        {"15 m nozzle, 12 x 5 in", 50.0, 31.6, {1200, 500}},  // the box shrinks in height
        {"15 m nozzle, 640 x 480", 50.0, 31.6, {640, 480}},
        {"short nozzle, tall figure", 1.0, 1.0, {400, 900}},
        {"short nozzle, flat figure", 1.0, 1.0, {1600, 400}},  // the box shrinks in width
    };
    parameters().set("show_velocity", true);

    QCustomPlot window;  // resized like a window on screen, one case after the other
    window.resize(300, 300);
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Figure figure(12.0, 5.0);
        Axes* ax = figure.add_axes();
        plot_flow_field(ax, SmallNozzle(c.sx, c.sy).data(), FlowFieldMember::Ideal, test::stored_plot_options());
        const AxesSnapshot snapshot = ax->snapshot();

        QCustomPlot hidden;
        hidden.setViewport(QRect(QPoint(0, 0), c.view));
        render_axes(snapshot, hidden);
        expect_limits_in_a_fitted_box(hidden, snapshot);

        render_axes(snapshot, window);
        window.resize(c.view);
        QApplication::processEvents();
        ASSERT_EQ(window.viewport().size(), c.view);
        update_layout(snapshot, window);
        expect_limits_in_a_fitted_box(window, snapshot);
    }
}

TEST_F(Render, EqualAspectWidensARangeWithoutLimits)
{
    // Without limits too, the ranges stay those of the data and the box shrinks along the
    // axis that would be stretched, until a unit is as long in x as in y.
    struct Case {
        const char* name;
        std::optional<AxisLimits> xlim, ylim;
        double end_x, end_y;  // a line from the origin
        bool widens_x;
    };
    const Case cases[] = {
        {"no limits, flat data", {}, {}, 100.0, 20.0, false},
        {"no limits, tall data", {}, {}, 10.0, 100.0, true},
        {"x limits, flat data", AxisLimits{0.0, 100.0}, {}, 100.0, 20.0, false},
        {"y limits, tall data", {}, AxisLimits{0.0, 100.0}, 10.0, 100.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Figure figure;
        Axes* ax = figure.add_axes();
        Line line;
        line.x = {0.0, c.end_x};
        line.y = {0.0, c.end_y};
        ax->plot(line);
        if (c.xlim) ax->set_xlim(c.xlim->lower, c.xlim->upper);
        if (c.ylim) ax->set_ylim(c.ylim->lower, c.ylim->upper);

        QCustomPlot plain;
        plain.setViewport(QRect(0, 0, 640, 480));
        render_axes(ax->snapshot(), plain);
        ax->set_equal_aspect(true);
        QCustomPlot plot;
        plot.setViewport(QRect(0, 0, 640, 480));
        render_axes(ax->snapshot(), plot);

        const QRect box = plot.axisRect()->rect();
        const QCPRange xr = plot.xAxis->range();
        const QCPRange yr = plot.yAxis->range();
        EXPECT_TRUE(test::close(box.width() / xr.size(), box.height() / yr.size(), 0.01)) << "pixels per unit";
        EXPECT_EQ(xr, plain.xAxis->range());
        EXPECT_EQ(yr, plain.yAxis->range());
        if (c.widens_x) {  // tall data: a narrower box
            EXPECT_LT(box.width(), plain.axisRect()->width());
        } else {  // flat data: a lower box
            EXPECT_LT(box.height(), plain.axisRect()->height());
        }
        EXPECT_LE(xr.lower, 0.0);
        EXPECT_GE(xr.upper, c.end_x);
        EXPECT_LE(yr.lower, 0.0);
        EXPECT_GE(yr.upper, c.end_y);
        if (c.xlim) {
            EXPECT_EQ(xr, QCPRange(c.xlim->lower, c.xlim->upper));
        }
        if (c.ylim) {
            EXPECT_EQ(yr, QCPRange(c.ylim->lower, c.ylim->upper));
        }
    }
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

// On the screen the dots of a net and the markers of a line are stamped from images drawn once;
// a scaled painter (an export at twice the resolution) draws each as an exact ellipse. Both put
// the same ink in the same place: the area within 15 %, the centre within the half pixel a
// stamp placed on whole pixels may be off.
TEST_F(Render, StampedDotsAndMarkersMatchExactEllipses)
{
    Figure figure;
    Axes* ax = figure.add_axes();
    Scatter dots;
    dots.x = {1.0, 2.3, 3.7};
    dots.y = {1.0, 2.1, 1.4};
    dots.color = Color{255, 0, 0};
    dots.marker_area = 25.0;
    ax->scatter(dots);
    Line marked;  // one vertex: its marker without a stroke
    marked.x = {2.9};
    marked.y = {3.1};
    marked.color = Color{0, 0, 255};
    marked.markers = true;
    ax->plot(marked);
    ax->set_xlim(0.0, 5.0);
    ax->set_ylim(0.0, 4.0);

    QCustomPlot plot;
    plot.setViewport(QRect(0, 0, 400, 300));
    render_axes(ax->snapshot(), plot);
    const QImage stamped = plot_image(plot, 1.0).convertToFormat(QImage::Format_RGB32);
    const QImage exact = plot_image(plot, 2.0).convertToFormat(QImage::Format_RGB32);

    // Ink of a red dot is what it takes from green, of a blue marker what it takes from red.
    struct Ink {
        double area = 0, x = 0, y = 0;
    };
    const auto ink_near = [](const QImage& image, QPointF centre, double scale, bool red) {
        Ink ink;
        const int reach = static_cast<int>(std::ceil(8 * scale));
        const QPoint c = (centre * scale).toPoint();
        for (int py = c.y() - reach; py <= c.y() + reach; ++py)
            for (int px = c.x() - reach; px <= c.x() + reach; ++px) {
                const QRgb rgb = image.pixel(px, py);
                const double w = (255.0 - (red ? qGreen(rgb) : qRed(rgb))) / 255.0 / (scale * scale);
                ink.area += w;
                ink.x += w * (px + 0.5) / scale;
                ink.y += w * (py + 0.5) / scale;
            }
        ink.x /= ink.area;
        ink.y /= ink.area;
        return ink;
    };
    struct Mark {
        double x, y;
        bool red;
    };
    const std::vector<Mark> marks{{1.0, 1.0, true}, {2.3, 2.1, true}, {3.7, 1.4, true}, {2.9, 3.1, false}};
    for (const Mark& m : marks) {
        SCOPED_TRACE(testing::Message() << "mark at " << m.x << ", " << m.y);
        const QPointF at(plot.xAxis->coordToPixel(m.x), plot.yAxis->coordToPixel(m.y));
        const Ink a = ink_near(stamped, at, 1.0, m.red);
        const Ink b = ink_near(exact, at, 2.0, m.red);
        ASSERT_GT(b.area, 5.0);
        EXPECT_NEAR(a.area, b.area, 0.15 * b.area);
        EXPECT_NEAR(a.x, b.x, 0.55);
        EXPECT_NEAR(a.y, b.y, 0.55);
    }
}

// Figures are written by the program's one file writer: a link planted under the fixed
// temporary name an exporter might use is neither followed nor moved into place, and each
// file is whole (the PNG ends with its IEND chunk, the SVG with its closing tag).
TEST_F(Render, ExportNeverWritesThroughPlantedNames)
{
    const SmallNozzle nozzle;
    plot_flow_field(nullptr, nozzle.data(), FlowFieldMember::Ideal, test::stored_plot_options());
    fs::create_directories(dir_ / "figures");
    const fs::path precious = dir_ / "precious.txt";
    std::ofstream(precious) << "keep me";
    for (const char* name : {".figure_1.png.part", ".figure_1.svg.part", ".figure_1.png.tmp"})
        fs::create_symlink(precious, dir_ / "figures" / name);

    const auto written = export_registered_figures(dir_ / "figures", true);
    ASSERT_EQ(written, (std::vector<fs::path>{dir_ / "figures" / "figure_1.png", dir_ / "figures" / "figure_1.svg"}));

    const auto bytes_of = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string kept = bytes_of(precious);
    EXPECT_TRUE(kept == "keep me") << "the linked file now holds " << kept.size() << " bytes";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "figures")) {
        names.push_back(entry.path().filename().string());
        EXPECT_EQ(entry.is_symlink(), names.back().front() == '.') << names.back();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".figure_1.png.part", ".figure_1.png.tmp", ".figure_1.svg.part",
                                               "figure_1.png", "figure_1.svg"}));

    const std::string png = bytes_of(written[0]);
    const std::string iend("\0\0\0\0IEND\xae\x42\x60\x82", 12);  // the empty end chunk and its CRC
    ASSERT_GT(png.size(), iend.size());
    EXPECT_EQ(png.compare(png.size() - iend.size(), iend.size(), iend), 0);
    QImage image;
    EXPECT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(image.width(), kReportPixelWidth);
    // The resolution keeps the figure's inches: at most its 12 in across (less what was cropped).
    const double inches = image.width() / (image.dotsPerMeterX() * 0.0254);
    EXPECT_LE(inches, 12.0 + 0.01);
    EXPECT_GT(inches, 9.0);

    const std::string svg = bytes_of(written[1]);
    const std::string closing = "</svg>\n";
    ASSERT_GT(svg.size(), closing.size());
    EXPECT_EQ(svg.substr(svg.size() - closing.size()), closing);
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
