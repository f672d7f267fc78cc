#include "render/render.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <variant>

#include "io/atomic_file.h"

namespace vantorel {

namespace {

// The title as given, before wrapped_title broke it for the width of the canvas.
constexpr const char* kFullTitle = "vantorel_full_title";
// Marks a canvas whose labels declutter_labels judges before every replot (hooked up once).
constexpr const char* kDeclutter = "vantorel_declutter";

double pt_to_px(double points) { return points * kExportDpi / 72.0; }

QColor to_qcolor(Color c) { return QColor(c.r, c.g, c.b); }

QFont font_of_size(double points)
{
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pt_to_px(points)))));
    return font;
}

// Images of one dot per colour, drawn as the painter would draw the ellipse, for stamping.
class DotStamps {
public:
    DotStamps(double radius, double device_pixel_ratio, bool antialiased)
        : radius_(radius), ratio_(device_pixel_ratio), antialiased_(antialiased),
          side_(static_cast<int>(std::ceil(2.0 * radius)) + 2)
    {
    }

    // Whether the images are dots of this radius for a painter of this pixel ratio and antialiasing.
    bool fits(double radius, double device_pixel_ratio, bool antialiased) const
    {
        return radius == radius_ && device_pixel_ratio == ratio_ && antialiased == antialiased_;
    }

    // The dot of `color` centred on `at` (logical pixels).
    void draw(QPainter& painter, const QPointF& at, const QColor& color)
    {
        const QRgb key = color.rgba();
        auto found = images_.find(key);
        if (found == images_.end()) found = images_.emplace(key, image_of(color)).first;
        // Whole device pixels: an image placed between pixels would be resampled.
        const double half = 0.5 * side_;
        painter.drawImage(
            QPointF(std::round((at.x() - half) * ratio_) / ratio_, std::round((at.y() - half) * ratio_) / ratio_),
            found->second);
    }

private:
    QImage image_of(const QColor& color) const
    {
        const int pixels = static_cast<int>(std::ceil(side_ * ratio_));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio_);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, antialiased_);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(0.5 * side_, 0.5 * side_), radius_, radius_);
        return image;
    }

    double radius_, ratio_;
    bool antialiased_;
    int side_;  // logical pixels
    std::unordered_map<QRgb, QImage> images_;
};

// Whether dots are stamped from images for `painter`: on the screen's pixels, unscaled. The
// canvas shifts its painter by half a pixel; the stamps are placed in device pixels, without it.
bool stamps_suit(const QPainter& painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
           painter.transform().type() <= QTransform::TxTranslate;
}

// The stamps are kept between repaints (a pan or a zoom repaints every dot) and drawn again
// only when the dot's radius, the device's pixel ratio or the antialiasing changed.
DotStamps& fit_stamps(std::optional<DotStamps>& stamps, double radius, const QCPPainter& painter)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (!stamps || !stamps->fits(radius, ratio, painter.antialiasing()))
        stamps.emplace(radius, ratio, painter.antialiasing());
    return *stamps;
}

// The range of the finite values; `found` is false when there are none.
QCPRange range_of_values(const std::vector<double>& values, bool& found)
{
    found = false;
    QCPRange range;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        if (!found) range = QCPRange(v, v);
        range.expand(v);
        found = true;
    }
    return range;
}

// A plottable of our own over plain sequences: its data range is that of the finite x and y it
// holds, and it is never selected (the canvas's tools read the figure model instead).
class SequencePlottable : public QCPAbstractPlottable {
public:
    SequencePlottable(QCPAxis* key_axis, QCPAxis* value_axis, std::vector<double> x, std::vector<double> y)
        : QCPAbstractPlottable(key_axis, value_axis), x_(std::move(x)), y_(std::move(y))
    {
    }

    double selectTest(const QPointF&, bool, QVariant*) const override { return -1.0; }
    QCPRange getKeyRange(bool& found, QCP::SignDomain) const override { return range_of_values(x_, found); }
    QCPRange getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const override
    {
        return range_of_values(y_, found);
    }

protected:
    std::vector<double> x_, y_;
};

// Dots with one colour each, drawn in one pass: a graph per colour would be far slower for
// nets of thousands of points with hundreds of distinct colours.
class DotCloud : public SequencePlottable {
public:
    DotCloud(QCPAxis* key_axis, QCPAxis* value_axis, const Scatter& s)
        : SequencePlottable(key_axis, value_axis, s.x, s.y), color_(to_qcolor(s.color))
    {
        colors_.reserve(s.colors.size());
        for (Color c : s.colors) colors_.push_back(to_qcolor(c));
        // The marker area is in pt²; its square root is the diameter of the dot.
        radius_ = std::max(1.0, pt_to_px(std::sqrt(std::max(0.0, s.marker_area)))) / 2.0;
        setName(QString::fromStdString(s.label));
    }

protected:
    void draw(QCPPainter* painter) override
    {
        QCPAxis* key = keyAxis();
        QCPAxis* value = valueAxis();
        if (!key || !value) return;
        const QRectF visible = QRectF(clipRect()).adjusted(-radius_, -radius_, radius_, radius_);
        applyScattersAntialiasingHint(painter);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color_);
        // On the screen each dot is stamped from an image drawn once per colour: filling an
        // antialiased ellipse per point costs several times more, and a window repaints the
        // net of a running search a few times a second. Scaled or vector output (the exported
        // figures) keeps an exact ellipse per point.
        const bool stamp = stamps_suit(*painter);
        const QTransform shift = painter->transform();
        if (stamp) {
            fit_stamps(stamps_, radius_, *painter);
            painter->resetTransform();
        }
        for (std::size_t i = 0; i < x_.size(); ++i) {
            if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) continue;
            const QPointF at(key->coordToPixel(x_[i]), value->coordToPixel(y_[i]));
            if (!visible.contains(at)) continue;
            const QColor& color = colors_.empty() ? color_ : colors_[i];
            if (stamp) {
                stamps_->draw(*painter, shift.map(at), color);
                continue;
            }
            if (!colors_.empty()) painter->setBrush(color);
            painter->drawEllipse(at, radius_, radius_);
        }
        if (stamp) painter->setTransform(shift);
    }

    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override
    {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors_.empty() ? color_ : colors_.front());
        painter->drawEllipse(rect.center(), radius_, radius_);
    }

private:
    std::optional<DotStamps> stamps_;
    QColor color_;
    std::vector<QColor> colors_;
    double radius_ = 1.0;
};

// Filled cells of a value on a grid. Painted cell by cell rather than by QCPColorMap, which
// needs evenly spaced centres: a study's values may be listed at any spacing. A cell is
// drawn a pixel larger than its edges so that antialiased neighbours leave no seams.
class CellMapPlottable : public SequencePlottable {
public:
    // The data range is that of the cells' edges.
    CellMapPlottable(QCPAxis* key_axis, QCPAxis* value_axis, const CellMap& map)
        : SequencePlottable(key_axis, value_axis, cell_edges(map.x), cell_edges(map.y))
    {
        const Normalize norm{map.vmin, map.vmax};
        colors_.reserve(map.values.size());
        for (double v : map.values)
            colors_.push_back(std::isfinite(v) ? std::optional<QColor>(to_qcolor(map_color(map.map, norm, v)))
                                               : std::nullopt);
    }

protected:
    void draw(QCPPainter* painter) override
    {
        QCPAxis* key = keyAxis();
        QCPAxis* value = valueAxis();
        if (!key || !value) return;
        painter->setPen(Qt::NoPen);
        // Each edge in pixels once: neighbouring cells share their edges.
        std::vector<double> x_pixels(x_.size()), y_pixels(y_.size());
        std::transform(x_.begin(), x_.end(), x_pixels.begin(), [key](double x) { return key->coordToPixel(x); });
        std::transform(y_.begin(), y_.end(), y_pixels.begin(), [value](double y) { return value->coordToPixel(y); });
        const std::size_t nx = x_.size() - 1;
        for (std::size_t k = 0; k < colors_.size(); ++k) {
            if (!colors_[k]) continue;
            const std::size_t i = k % nx, j = k / nx;
            const QRectF cell = QRectF(QPointF(x_pixels[i], y_pixels[j]), QPointF(x_pixels[i + 1], y_pixels[j + 1]))
                                    .normalized()
                                    .adjusted(-0.5, -0.5, 0.5, 0.5);
            painter->fillRect(cell, *colors_[k]);
        }
    }
    void drawLegendIcon(QCPPainter*, const QRectF&) const override {}

private:
    std::vector<std::optional<QColor>> colors_;  // per cell, none where the value is NaN
};

Qt::BrushStyle brush_style(Hatch hatch)
{
    switch (hatch) {
    case Hatch::Diagonal: return Qt::FDiagPattern;
    case Hatch::BackDiagonal: return Qt::BDiagPattern;
    case Hatch::Cross: return Qt::DiagCrossPattern;
    case Hatch::Horizontal: return Qt::HorPattern;
    }
    return Qt::FDiagPattern;
}

// Polygons filled with a hatch pattern and outlined thinly in its colour; one legend entry.
class HatchedRegion : public SequencePlottable {
public:
    // The data range is that of every vertex.
    HatchedRegion(QCPAxis* key_axis, QCPAxis* value_axis, const Region& region)
        : SequencePlottable(key_axis, value_axis, {}, {}), polygons_(region.polygons),
          brush_(to_qcolor(region.color), brush_style(region.hatch)), pen_(to_qcolor(region.color), pt_to_px(0.5))
    {
        for (const Polygon& p : polygons_) {
            x_.insert(x_.end(), p.x.begin(), p.x.end());
            y_.insert(y_.end(), p.y.begin(), p.y.end());
        }
        setName(QString::fromStdString(region.label));
    }

protected:
    void draw(QCPPainter* painter) override
    {
        QCPAxis* key = keyAxis();
        QCPAxis* value = valueAxis();
        if (!key || !value) return;
        painter->setPen(pen_);
        painter->setBrush(brush_);
        for (const Polygon& p : polygons_) {
            QPolygonF shape;
            for (std::size_t i = 0; i < p.x.size(); ++i)
                shape << QPointF(key->coordToPixel(p.x[i]), value->coordToPixel(p.y[i]));
            painter->drawPolygon(shape);
        }
    }

    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override
    {
        painter->setPen(pen_);
        painter->setBrush(brush_);
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
    }

private:
    std::vector<Polygon> polygons_;
    QBrush brush_;
    QPen pen_;
};

QCPColorGradient turbo_gradient()
{
    QCPColorGradient gradient;
    gradient.clearColorStops();
    const auto table = turbo_table();
    for (std::size_t i = 0; i < table.size(); ++i)
        gradient.setColorStopAt(static_cast<double>(i) / (table.size() - 1),
                                to_qcolor(turbo_entry(static_cast<int>(i))));
    gradient.setLevelCount(static_cast<int>(table.size()));
    gradient.setColorInterpolation(QCPColorGradient::ciRGB);
    return gradient;
}

Qt::PenStyle pen_style(LineStyle style)
{
    switch (style) {
    case LineStyle::Solid: return Qt::SolidLine;
    case LineStyle::Dashed: return Qt::DashLine;
    case LineStyle::Dotted: return Qt::DotLine;
    case LineStyle::DashDot: return Qt::DashDotLine;
    }
    return Qt::SolidLine;
}

// A line whose markers (discs) are stamped on the screen as a DotCloud's dots are: an
// antialiased ellipse per marker took a third of the repaint of a search's history, which the
// window draws after every search.
class MarkedCurve : public QCPCurve {
public:
    using QCPCurve::QCPCurve;

protected:
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& points,
                         const QCPScatterStyle& style) const override
    {
        if (!stamps_suit(*painter) || style.shape() != QCPScatterStyle::ssDisc) {
            QCPCurve::drawScatterPlot(painter, points, style);
            return;
        }
        applyScattersAntialiasingHint(painter);
        // QCustomPlot's disc: a filled circle of the marker size, outlined by a pen of one pixel.
        DotStamps& stamps = fit_stamps(stamps_, 0.5 * style.size() + 0.5, *painter);
        const QColor color = style.pen().color();
        const QTransform shift = painter->transform();
        painter->resetTransform();
        for (const QPointF& at : points)
            if (std::isfinite(at.x()) && std::isfinite(at.y())) stamps.draw(*painter, shift.map(at), color);
        painter->setTransform(shift);
    }

private:
    mutable std::optional<DotStamps> stamps_;
};

void add_line(QCustomPlot& plot, const Line& line)
{
    auto* curve = new MarkedCurve(plot.xAxis, plot.yAxis);
    curve->setData(QVector<double>(line.x.begin(), line.x.end()), QVector<double>(line.y.begin(), line.y.end()));
    QPen pen(to_qcolor(line.color));
    pen.setWidthF(pt_to_px(line.width));
    pen.setStyle(pen_style(line.style));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    curve->setPen(pen);
    curve->setBrush(Qt::NoBrush);
    if (line.markers)
        curve->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssDisc, to_qcolor(line.color), pt_to_px(line.marker_size)));
    curve->setName(QString::fromStdString(line.label));
}

// A text of the figure on the canvas. A label among many (a value at a point of a net) is shown
// only where it fits (declutter_labels, before every replot: a pan replots at the mouse's pace);
// its size is measured once, here, since measuring thousands of labels took a third of such a
// replot.
class LabelItem : public QCPItemText {
public:
    LabelItem(QCustomPlot& plot, const Text& text) : QCPItemText(&plot), declutter_(text.declutter)
    {
        position->setType(QCPItemPosition::ptPlotCoords);
        position->setCoords(text.x, text.y);
        setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        setText(QString::fromStdString(text.text));
        setFont(font_of_size(text.font_size));
        setColor(to_qcolor(text.color));
        setPadding(QMargins(0, 0, 0, 0));
        setClipToAxisRect(text.clip || text.declutter);
        if (declutter_) size_ = QFontMetricsF(font()).size(0, QCPItemText::text());
    }

    bool declutters() const { return declutter_; }
    const QSizeF& size() const { return size_; }

private:
    bool declutter_;
    QSizeF size_;  // of a label that declutters
};

void add_text(QCustomPlot& plot, const Text& text)
{
    if (!std::isfinite(text.x) || !std::isfinite(text.y)) return;
    new LabelItem(plot, text);
}

// Shows each decluttered label only where it lies wholly inside the axes box and overlaps no
// label shown before it (in drawing order), for the ranges about to be painted. Run before
// every replot, so that a zoom or pan shows the labels that fit the new view.
void declutter_labels(QCustomPlot& plot)
{
    const QRect box = plot.axisRect()->rect();
    // Shown labels by the cells of a coarse grid they touch, to test overlaps locally.
    constexpr int cell = 32;
    std::unordered_map<long long, std::vector<QRectF>> taken;
    const auto cells_of = [&](const QRectF& r, auto visit) {
        for (int i = static_cast<int>(r.left()) / cell; i <= static_cast<int>(r.right()) / cell; ++i)
            for (int j = static_cast<int>(r.top()) / cell; j <= static_cast<int>(r.bottom()) / cell; ++j)
                if (!visit((static_cast<long long>(i) << 32) ^ static_cast<long long>(j))) return false;
        return true;
    };
    for (int k = 0; k < plot.itemCount(); ++k) {
        auto* item = dynamic_cast<LabelItem*>(plot.item(k));
        if (!item || !item->declutters()) continue;
        const QPointF anchor = item->position->pixelPosition();
        const QSizeF& size = item->size();
        const QRectF rect(anchor.x(), anchor.y() - size.height(), size.width(), size.height());
        bool show = std::isfinite(anchor.x()) && std::isfinite(anchor.y()) && QRectF(box).contains(rect);
        if (show)
            show = cells_of(rect, [&](long long key) {
                const auto found = taken.find(key);
                if (found == taken.end()) return true;
                return std::none_of(found->second.begin(), found->second.end(),
                                    [&](const QRectF& other) { return other.intersects(rect); });
            });
        if (show)
            cells_of(rect, [&](long long key) {
                taken[key].push_back(rect);
                return true;
            });
        item->setVisible(show);
    }
}

// The range to show on one axis: the set limits, or the data with a 5 % margin on each side.
QCPRange base_range(const std::optional<AxisLimits>& limits, const QCPRange& data, bool has_data)
{
    if (limits) return QCPRange(limits->lower, limits->upper);
    if (!has_data) return QCPRange(0.0, 1.0);
    const double margin = data.size() > 0.0 ? 0.05 * data.size() : 0.5;
    return QCPRange(data.lower - margin, data.upper + margin);
}

QCPRange data_range(QCustomPlot& plot, bool keys, bool& found)
{
    found = false;
    QCPRange total;
    for (int i = 0; i < plot.plottableCount(); ++i) {
        bool here = false;
        const QCPRange r = keys ? plot.plottable(i)->getKeyRange(here) : plot.plottable(i)->getValueRange(here);
        if (!here) continue;
        total = found ? QCPRange(std::min(total.lower, r.lower), std::max(total.upper, r.upper)) : r;
        found = true;
    }
    return total;
}

std::vector<QCPColorScale*> color_scales(QCustomPlot& plot)
{
    std::vector<QCPColorScale*> scales;
    for (QCPLayoutElement* element : plot.plotLayout()->elements(false))
        if (auto* scale = qobject_cast<QCPColorScale*>(element)) scales.push_back(scale);
    return scales;
}

// The ranges shown and the pixel size of the axes box that shows them.
struct BoxFit {
    QCPRange x;
    QCPRange y;
    QSize box;
};

// Makes a data unit as long in x as in y within the laid-out box `space`: the ranges stay as
// they are (set limits, or the data's own range) and the box shrinks along the axis that
// would otherwise be stretched, so a long nozzle gets a wide, low box rather than empty
// space above it.
BoxFit fit_equal_aspect(const QCPRange& x, const QCPRange& y, bool /*x_fixed*/, bool /*y_fixed*/, QSize space)
{
    BoxFit fit{x, y, space};
    if (space.width() <= 0 || space.height() <= 0 || x.size() <= 0.0 || y.size() <= 0.0) return fit;
    const double x_px_per_unit = space.width() / x.size();
    const double y_px_per_unit = space.height() / y.size();
    if (x_px_per_unit > y_px_per_unit)
        fit.box.setWidth(std::max(1, static_cast<int>(std::lround(x.size() * y_px_per_unit))));
    else
        fit.box.setHeight(std::max(1, static_cast<int>(std::lround(y.size() * x_px_per_unit))));
    return fit;
}

QCPTextElement* title_element(QCustomPlot& plot)
{
    for (QCPLayoutElement* element : plot.plotLayout()->elements(false))
        if (auto* title = qobject_cast<QCPTextElement*>(element)) return title;
    return nullptr;
}

// Sizes the layout elements for the plot's viewport without painting.
void lay_out(QCustomPlot& plot)
{
    QCPLayoutGrid* layout = plot.plotLayout();
    layout->setOuterRect(plot.viewport());
    layout->update(QCPLayoutElement::upPreparation);
    layout->update(QCPLayoutElement::upMargins);
    layout->update(QCPLayoutElement::upLayout);
}

const QMargins kTitleMargins(2, 2, 2, 2);

// As many legend entries side by side as the canvas is wide enough for, the rest in rows.
void fit_legend(QCustomPlot& plot)
{
    QCPLegend* legend = plot.legend;
    if (legend->layout() != plot.plotLayout() || legend->itemCount() == 0) return;
    for (int columns = legend->itemCount(); columns >= 1; --columns) {
        legend->setWrap(columns);
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);  // rearranges the entries
        if (legend->minimumOuterSizeHint().width() <= plot.viewport().width()) return;
    }
}

// Fewer ticks on a short axis (a flat axes box, or the colour bars beside it), so that its
// tick labels do not crowd; QCustomPlot's five otherwise.
void fit_tick_counts(QCustomPlot& plot, const std::vector<QCPColorScale*>& scales, QSize box)
{
    plot.xAxis->ticker()->setTickCount(std::clamp(box.width() / 60, 2, 5));
    plot.yAxis->ticker()->setTickCount(std::clamp(box.height() / 30, 2, 5));
    for (QCPColorScale* scale : scales) scale->axis()->ticker()->setTickCount(std::clamp(box.height() / 25, 2, 5));
}

// Margins as render_axes sets them up: automatic, except the gap to the colour bars.
void automatic_margins(QCustomPlot& plot, QCPTextElement* title, const std::vector<QCPColorScale*>& scales, int gap)
{
    QCPAxisRect* rect = plot.axisRect();
    if (scales.empty()) {
        rect->setAutoMargins(QCP::msAll);
    } else {
        rect->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
        rect->setMargins(QMargins(0, 0, gap, 0));
    }
    for (QCPColorScale* scale : scales) {
        scale->setAutoMargins(QCP::msAll);
        scale->setMargins(QMargins());
    }
    if (title) title->setMargins(kTitleMargins);
    if (plot.legend->layout() == plot.plotLayout()) plot.legend->setMargins(QMargins(0, 2, 0, 2));
}

// Shrinks the laid-out axes box to `box`, centred in the space it had. The space left over
// goes outside the block of title, axes and colour bars, so that the title stays just above
// the box and the bars stay right beside it: above the title and below the axes, left of the
// axes and right of the last bar.
// Returns the space given away.
QSize shrink_box(QCustomPlot& plot, QCPTextElement* title, const std::vector<QCPColorScale*>& scales, QSize box)
{
    QCPAxisRect* rect = plot.axisRect();
    const int spare_x = std::max(0, rect->width() - box.width());
    const int spare_y = std::max(0, rect->height() - box.height());
    if (spare_x == 0 && spare_y == 0) return {};
    QMargins margins = rect->margins();
    margins.setLeft(margins.left() + spare_x / 2);
    if (scales.empty()) margins.setRight(margins.right() + spare_x - spare_x / 2);
    if (title)
        title->setMargins(title->margins() + QMargins(0, spare_y / 2, 0, 0));
    else
        margins.setTop(margins.top() + spare_y / 2);
    // Below the legend where there is one, so that it stays right under the axes.
    QCPLegend* legend = plot.legend->visible() && plot.legend->layout() == plot.plotLayout() ? plot.legend : nullptr;
    if (legend)
        legend->setMargins(QMargins(0, 2, 0, 2 + spare_y - spare_y / 2));
    else
        margins.setBottom(margins.bottom() + spare_y - spare_y / 2);
    rect->setAutoMargins(QCP::msNone);
    rect->setMargins(margins);
    for (QCPColorScale* scale : scales) {
        const bool last = scale == scales.back();
        const QMargins own = scale->margins();
        scale->setAutoMargins(QCP::msNone);
        scale->setMargins(
            QMargins(own.left(), margins.top(), own.right() + (last ? spare_x - spare_x / 2 : 0), margins.bottom()));
    }
    return {spare_x, spare_y};
}

// The title in lines that fit `width` pixels, broken between words; a word longer than the
// width stands on a line of its own (the title element then asks for the width it needs).
QString wrapped_title(const QString& text, const QFont& font, int width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width) return text;
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}


// Centres the title over the axes box rather than over the box and its tick labels, as far
// as the title's cell leaves room for the text.
void centre_title(QCPTextElement* title, const QRect& box)
{
    if (!title) return;
    const QRect cell = title->outerRect();
    const QMargins m = title->margins();
    const int text_width =
        static_cast<const QCPLayoutElement*>(title)->minimumOuterSizeHint().width() - m.left() - m.right();
    const int room = std::max(0, cell.width() - text_width - kTitleMargins.left() - kTitleMargins.right());
    const int shift = std::clamp(2 * (box.center().x() - cell.center().x()), -room, room);
    title->setMargins(QMargins(kTitleMargins.left() + std::max(0, shift), m.top(),
                               kTitleMargins.right() + std::max(0, -shift), m.bottom()));
}

QSize pixel_size(const FigureSnapshot& figure)
{
    return QSize(static_cast<int>(std::lround(figure.width * kExportDpi)),
                 static_cast<int>(std::lround(figure.height * kExportDpi)));
}

void require_application()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::runtime_error("figure export needs a QApplication");
}

// A hidden QCustomPlot laid out for the figure's pixel size, less the space an equal aspect
// leaves unused around the drawing (so a long, flat nozzle gets a long, flat image rather
// than wide empty bands). A hidden widget ignores resize(), so the viewport is set directly
// before the layout is fitted. Returns the size laid out.
QSize prepare(const FigureSnapshot& figure, QCustomPlot& plot)
{
    QSize size = pixel_size(figure);
    plot.setViewport(QRect(QPoint(0, 0), size));
    const AxesSnapshot axes = figure.axes.empty() ? AxesSnapshot{} : figure.axes.front();
    const QSize spare = render_axes(axes, plot);
    if (spare.width() > 0 || spare.height() > 0) {
        constexpr int kBorder = 8;  // px kept around the drawing
        size = QSize(std::max(size.width() / 4, size.width() - std::max(0, spare.width() - kBorder)),
                     std::max(size.height() / 4, size.height() - std::max(0, spare.height() - kBorder)));
        plot.setViewport(QRect(QPoint(0, 0), size));
        update_layout(axes, plot);
    }
    return size;
}

}  // namespace

QSize render_axes(const AxesSnapshot& axes, QCustomPlot& plot)
{
    plot.clearPlottables();
    plot.clearItems();
    plot.legend->setVisible(false);
    plot.setAutoAddPlottableToLegend(false);
    if (!plot.property(kDeclutter).toBool()) {
        plot.setProperty(kDeclutter, true);
        QObject::connect(&plot, &QCustomPlot::beforeReplot, &plot, [&plot] { declutter_labels(plot); });
    }

    // Rebuild the layout: the title above the axes, the colour scales to their right.
    QCPAxisRect* rect = plot.axisRect();
    QCPLayoutGrid* layout = plot.plotLayout();
    layout->take(rect);
    // The legend lives below the axes (where it never hides data) once a figure had one.
    if (plot.legend->layout() == layout)
        layout->take(plot.legend);
    else if (plot.legend->layout() == rect->insetLayout())
        rect->insetLayout()->take(plot.legend);
    layout->clear();
    for (QCPMarginGroup* group : plot.findChildren<QCPMarginGroup*>()) delete group;
    layout->setColumnSpacing(0);
    const int row = axes.title.empty() ? 0 : 1;
    if (!axes.title.empty()) {
        auto* title = new QCPTextElement(&plot, QString::fromStdString(axes.title), font_of_size(12.0));
        title->setProperty(kFullTitle, title->text());
        layout->addElement(0, 0, title);
    }
    layout->addElement(row, 0, rect);

    const QFont tick_font = font_of_size(10.0);
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        axis->setTickLabelFont(tick_font);
        axis->setLabelFont(tick_font);
        axis->grid()->setVisible(axes.grid);
        axis->grid()->setPen(QPen(QColor(176, 176, 176), pt_to_px(0.8)));
        axis->grid()->setSubGridVisible(false);
        axis->grid()->setZeroLinePen(Qt::NoPen);  // the zero line is an ordinary grid line here
        axis->setSubTicks(false);
    }
    // A closed box around the data: the top and right axes carry the frame, no labels.
    for (QCPAxis* axis : {plot.xAxis2, plot.yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
    }
    plot.xAxis->setLabel(QString::fromStdString(axes.xlabel));
    plot.yAxis->setLabel(QString::fromStdString(axes.ylabel));

    // Artists in z-order; equal z keeps the order of kind (dots, lines, texts) and of drawing,
    // as the model does. Plottables and items share the "main" layer, painted in creation order.
    using Artist = std::variant<const CellMap*, const Region*, const Scatter*, const Line*, const Text*>;
    std::vector<std::pair<double, Artist>> artists;
    for (const auto& m : axes.cell_maps) artists.emplace_back(m.z, &m);
    for (const auto& r : axes.regions) artists.emplace_back(r.z, &r);
    for (const auto& s : axes.scatters) artists.emplace_back(s.z, &s);
    for (const auto& l : axes.lines) artists.emplace_back(l.z, &l);
    for (const auto& t : axes.texts) artists.emplace_back(t.z, &t);
    std::stable_sort(artists.begin(), artists.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [z, artist] : artists) {
        if (auto* m = std::get_if<const CellMap*>(&artist))
            new CellMapPlottable(plot.xAxis, plot.yAxis, **m);
        else if (auto* r = std::get_if<const Region*>(&artist))
            new HatchedRegion(plot.xAxis, plot.yAxis, **r);
        else if (auto* s = std::get_if<const Scatter*>(&artist))
            new DotCloud(plot.xAxis, plot.yAxis, **s);
        else if (auto* l = std::get_if<const Line*>(&artist))
            add_line(plot, **l);
        else
            add_text(plot, *std::get<const Text*>(artist));
    }
    // A legend entry for every labelled series, in drawing order, in rows below the axes.
    for (int i = 0; i < plot.plottableCount(); ++i)
        if (!plot.plottable(i)->name().isEmpty()) plot.plottable(i)->addToLegend();
    if (plot.legend->itemCount() > 0) {
        plot.legend->setVisible(true);
        plot.legend->setFont(font_of_size(9.0));
        plot.legend->setBorderPen(Qt::NoPen);
        plot.legend->setBrush(Qt::NoBrush);
        plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        plot.legend->setMargins(QMargins(0, 2, 0, 2));
        layout->addElement(row + 1, 0, plot.legend);
        layout->setRowStretchFactor(row + 1, 0.001);
    }

    if (!axes.colorbars.empty()) {
        // The gap between axes and bar is the axes' right margin (see automatic_margins); tick
        // labels may reach into it.
        auto* group = new QCPMarginGroup(&plot);
        rect->setMarginGroup(QCP::msTop | QCP::msBottom, group);
        int column = 1;
        for (const ColorBar& bar : axes.colorbars) {
            auto* scale = new QCPColorScale(&plot);
            layout->addElement(row, column++, scale);
            scale->setType(QCPAxis::atRight);
            scale->setGradient(turbo_gradient());
            const double upper = bar.vmax > bar.vmin ? bar.vmax : bar.vmin + 1.0;
            if (bar.log_scale && bar.vmin > 0.0) {
                scale->setDataScaleType(QCPAxis::stLogarithmic);
                scale->axis()->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
            }
            scale->setDataRange(QCPRange(bar.vmin, bar.log_scale ? std::max(upper, bar.vmin * 1.0001) : upper));
            scale->setLabel(QString::fromStdString(bar.label));
            scale->axis()->setTickLabelFont(tick_font);
            scale->axis()->setLabelFont(tick_font);
            scale->setRangeDrag(false);
            scale->setRangeZoom(false);
            scale->setMarginGroup(QCP::msTop | QCP::msBottom, group);
        }
    }
    return update_layout(axes, plot);
}

QSize update_layout(const AxesSnapshot& axes, QCustomPlot& plot)
{
    bool has_x = false;
    bool has_y = false;
    const QCPRange x_data = data_range(plot, true, has_x);
    const QCPRange y_data = data_range(plot, false, has_y);
    const QCPRange x_base = base_range(axes.xlim, x_data, has_x);
    const QCPRange y_base = base_range(axes.ylim, y_data, has_y);
    const auto scales = color_scales(plot);
    QCPTextElement* title = title_element(plot);
    if (title)
        title->setText(wrapped_title(title->property(kFullTitle).toString(), title->font(),
                                     plot.viewport().width() - kTitleMargins.left() - kTitleMargins.right() - 8));
    fit_legend(plot);
    const int gap = axes.colorbars.empty() ? 0 : static_cast<int>(std::lround(axes.colorbars.front().pad * kExportDpi));
    const auto set_bar_widths = [&](int box_width) {
        for (std::size_t i = 0; i < scales.size() && i < axes.colorbars.size(); ++i)
            scales[i]->setBarWidth(
                std::max(1, static_cast<int>(std::lround(axes.colorbars[i].width_fraction * box_width))));
    };

    // The bar widths and tick counts follow the box size, the box follows the space the
    // automatic layout leaves, and that space follows the bar widths and the tick labels.
    // Each round lays out with the previous round's ranges and bars; they settle in two or three.
    plot.xAxis->setRange(x_base);
    plot.yAxis->setRange(y_base);
    automatic_margins(plot, title, scales, gap);
    lay_out(plot);
    QSize box = plot.axisRect()->size();
    QSize spare;
    for (int round = 0; round < 4; ++round) {
        automatic_margins(plot, title, scales, gap);
        set_bar_widths(box.width());
        fit_tick_counts(plot, scales, box);
        lay_out(plot);
        BoxFit fit{x_base, y_base, plot.axisRect()->size()};
        if (axes.equal_aspect)
            fit = fit_equal_aspect(x_base, y_base, axes.xlim.has_value(), axes.ylim.has_value(), fit.box);
        plot.xAxis->setRange(fit.x);
        plot.yAxis->setRange(fit.y);
        spare = shrink_box(plot, title, scales, fit.box);
        lay_out(plot);
        const bool settled = plot.axisRect()->size() == fit.box && fit.box == box;
        box = plot.axisRect()->size();
        if (settled) break;
    }
    centre_title(title, plot.axisRect()->rect());
    plot.replot(QCustomPlot::rpQueuedRefresh);
    return spare;
}

QImage plot_image(QCustomPlot& plot, double scale)
{
    const QRect viewport = plot.viewport();
    // As QCustomPlot::savePng draws it, but into memory.
    QImage image = plot.toPixmap(viewport.width(), viewport.height(), scale).toImage();
    const int dots_per_meter = static_cast<int>(std::lround(kExportDpi * scale / 0.0254));
    image.setDotsPerMeterX(dots_per_meter);  // PNG keeps the resolution
    image.setDotsPerMeterY(dots_per_meter);
    return image;
}

std::string plot_png(QCustomPlot& plot, double scale)
{
    const QImage image = plot_image(plot, scale);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) throw std::runtime_error("the PNG encoder failed");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string plot_svg(QCustomPlot& plot)
{
    const QSize size = plot.viewport().size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(static_cast<int>(kExportDpi));
        QCPPainter painter;
        if (!painter.begin(&generator)) throw std::runtime_error("the SVG painter did not start");
        plot.toPainter(&painter, size.width(), size.height());
        painter.end();  // the generator writes the closing tags here
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string plot_pdf(QCustomPlot& plot)
{
    const QSize size = plot.viewport().size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // One page exactly the size of the picture: a viewport pixel is 1/kExportDpi inch,
        // that is 72/kExportDpi points.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Vantorel"));
        writer.setResolution(static_cast<int>(kExportDpi));
        const QPageSize page(QSizeF(size) * (72.0 / kExportDpi), QPageSize::Point, QString(), QPageSize::ExactMatch);
        if (!writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF())))
            throw std::runtime_error("the PDF page size was refused");
        QCPPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("the PDF painter did not start");
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot.toPainter(&painter, size.width(), size.height());
        painter.end();  // the writer finishes the document here
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string render_png(const FigureSnapshot& figure)
{
    require_application();
    QCustomPlot plot;
    // Laid out at the figure's own size, drawn scaled up to the report width: text and lines
    // grow with the pixels.
    const QSize size = prepare(figure, plot);
    return plot_png(plot, static_cast<double>(kReportPixelWidth) / size.width());
}

std::string render_svg(const FigureSnapshot& figure)
{
    require_application();
    QCustomPlot plot;
    prepare(figure, plot);
    return plot_svg(plot);
}

namespace {
// Renders with `render` and writes through the program's one writer, which creates its
// temporary file safely; a rendering failure names the path.
template <typename Render>
void export_rendered(const FigureSnapshot& figure, const std::filesystem::path& path, Render render)
{
    std::string bytes;
    try {
        bytes = render(figure);
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot write figure " + path.string() + ": " + e.what());
    }
    write_file_atomically(path, bytes);
}
}  // namespace

void export_png(const FigureSnapshot& figure, const std::filesystem::path& path)
{
    export_rendered(figure, path, render_png);
}

void export_svg(const FigureSnapshot& figure, const std::filesystem::path& path)
{
    export_rendered(figure, path, render_svg);
}

std::vector<std::filesystem::path> export_registered_figures(const std::filesystem::path& dir, bool svg)
{
    require_application();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create figure folder " + dir.string() + ": " + ec.message());

    std::vector<std::filesystem::path> written;
    const auto figures = registered_figures();
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const FigureSnapshot snapshot = figures[i]->snapshot();
        const std::string stem = "figure_" + std::to_string(i + 1);
        written.push_back(dir / (stem + ".png"));
        export_png(snapshot, written.back());
        if (svg) {
            written.push_back(dir / (stem + ".svg"));
            export_svg(snapshot, written.back());
        }
    }
    return written;
}

}  // namespace vantorel
