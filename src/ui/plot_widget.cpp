#include "ui/plot_widget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <qcustomplot.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

#include "figures/net_filter.h"
#include "io/atomic_file.h"
#include "render/render.h"

namespace vantorel {

namespace {

// A left drag draws the zoom rectangle, or not. The rectangle is drawn on the overlay layer,
// which has a paint buffer of its own while the rectangle may be dragged, so that a drag
// repaints the rectangle alone. Otherwise the overlay is painted with the rest: a second
// full-size buffer costs every render a clear and every repaint a blend (about a millisecond
// of the window's search for its two plots).
void set_zoom_rectangle(QCustomPlot& canvas, bool on)
{
    canvas.setSelectionRectMode(on ? QCP::srmZoom : QCP::srmNone);
    canvas.layer(QStringLiteral("overlay"))->setMode(on ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
}

// A QCustomPlot that tells its owner when its size has been applied to its viewport.
class Canvas : public QCustomPlot {
public:
    Canvas(QWidget* parent, std::function<void()> on_resized) : QCustomPlot(parent), on_resized_(std::move(on_resized))
    {
        set_zoom_rectangle(*this, false);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QCustomPlot::resizeEvent(event);
        on_resized_();
    }

private:
    std::function<void()> on_resized_;
};

// One wheel step (15°) shows 85 % of the ranges, as QCustomPlot's own wheel zoom does.
constexpr double kWheelZoomFactor = 0.85;
// Wheel steps closer together than this are one navigation step in the history.
constexpr std::chrono::milliseconds kWheelBurst{500};
// How near (pixels) a point must be to the cursor for the read-out to give its value: about
// the radius of a drawn dot plus a little for the hand.
constexpr double kPickRadius = 6.0;
// Saved and copied images have twice the canvas's pixels: sharp in a report.
constexpr double kImageScale = 2.0;

// The unit of an axis label such as "x [mm]"; empty when there is none or it is "-".
QString unit_of(const std::string& label)
{
    const auto open = label.rfind('[');
    const auto close = label.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    const QString unit = QString::fromStdString(label.substr(open + 1, close - open - 1)).trimmed();
    return unit == QStringLiteral("-") ? QString() : unit;
}

// A coordinate with as many decimals as one pixel of the axis resolves.
QString coordinate_text(double value, const QCPAxis& axis, int axis_pixels, const QString& unit)
{
    const double per_pixel = axis.range().size() / std::max(1, axis_pixels);
    const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(per_pixel))), 0, 10);
    QString text = QString::number(value, 'f', decimals);
    if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
    return text;
}

// The name the user chose, with the suffix of the chosen file type added unless it already
// ends in one of the three.
QString with_figure_suffix(const QString& path, const QString& name_filter)
{
    for (const char* known : {".png", ".svg", ".pdf"})
        if (path.endsWith(QLatin1String(known), Qt::CaseInsensitive)) return path;
    if (name_filter.contains(QStringLiteral("*.svg"))) return path + QStringLiteral(".svg");
    if (name_filter.contains(QStringLiteral("*.pdf"))) return path + QStringLiteral(".pdf");
    return path + QStringLiteral(".png");
}

const QStringList kFigureFilters{QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG image (*.svg)"),
                                 QStringLiteral("PDF document (*.pdf)")};

}  // namespace

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent), figure_(std::make_unique<Figure>()), ax_(figure_->add_axes())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas_ = new Canvas(this, [this] { canvas_resized(); });
    canvas_->setMinimumSize(200, 150);
    layout->addWidget(canvas_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    render_axes(shown_, *canvas_);
    set_up_tools();

    // Notifications may come from any thread; the render always runs on the GUI thread, at
    // most once per kRenderInterval: a search that redraws its figures after every design
    // would otherwise spend a core on painting designs nobody can follow by eye.
    render_timer_ = new QTimer(this);
    render_timer_->setSingleShot(true);
    connect(render_timer_, &QTimer::timeout, this, &PlotWidget::show_pending);
    observer_id_ = figure_->add_observer([this](FigureEvent) {
        if (!render_pending_.exchange(true))
            QMetaObject::invokeMethod(this, &PlotWidget::schedule_render, Qt::QueuedConnection);
    });
}

void PlotWidget::set_up_tools()
{
    fitted_ = current_view();

    // Navigation: QCustomPlot drags the ranges; the wheel, Home and the read-out are ours.
    canvas_->setInteraction(QCP::iRangeDrag, true);
    canvas_->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    canvas_->setMouseTracking(true);
    canvas_->setFocusPolicy(Qt::ClickFocus);
    canvas_->installEventFilter(this);
    // A drag or a rubber-band zoom is applied by the canvas's own mouseRelease handling, so
    // the new view is read one turn of the event loop later.
    connect(
        canvas_, &QCustomPlot::mouseRelease, this, [this] { record_view(false); }, Qt::QueuedConnection);
    connect(this, &PlotWidget::rendered, this, &PlotWidget::content_rendered);

    // The read-out sits in a line of its own under the canvas, where it has the canvas's
    // width whatever the toolbar holds; a long text is cut rather than widening the plot.
    readout_label_ = new QLabel(this);
    readout_label_->setTextFormat(Qt::PlainText);
    readout_label_->setContentsMargins(4, 0, 4, 0);
    readout_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    readout_label_->setFixedHeight(readout_label_->fontMetrics().height() + 2);
    layout()->addWidget(readout_label_);

    context_menu_ = new QMenu(this);
    context_menu_->addAction(QStringLiteral("Home"), this, &PlotWidget::home);
    context_menu_->addSeparator();
    context_menu_->addAction(QStringLiteral("Save figure…"), this, &PlotWidget::save_figure_interactively);
    context_menu_->addAction(QStringLiteral("Copy to clipboard"), this, &PlotWidget::copy_to_clipboard);
    canvas_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { context_menu_->popup(canvas_->mapToGlobal(at)); });
}

PlotWidget::~PlotWidget() { figure_->remove_observer(observer_id_); }

void PlotWidget::clear()
{
    remove_attached_colorbar(*ax_);
    ax_->clear();
    draw();
}

void PlotWidget::draw()
{
    render_pending_ = false;
    render_now();
}

void PlotWidget::schedule_render()
{
    if (render_timer_->isActive()) return;  // the coming render takes this change too
    const qint64 since = last_render_.isValid() ? last_render_.elapsed() : kRenderInterval.count();
    if (since >= kRenderInterval.count())
        show_pending();
    else
        render_timer_->start(static_cast<int>(kRenderInterval.count() - since));
}

void PlotWidget::show_pending()
{
    // Cleared before the snapshot: a change during the render asks for the next one.
    if (render_pending_.exchange(false)) render_now();
}

bool PlotWidget::on_hidden_page() const
{
    for (const QWidget* w = this; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden()) return true;
    return false;
}

void PlotWidget::render_now()
{
    last_render_.start();
    shown_ = ax_->snapshot();
    // Nobody sees the canvas of a page not shown (another tab): it is drawn when it is shown.
    canvas_behind_ = on_hidden_page();
    if (!canvas_behind_) render_canvas();
}

void PlotWidget::render_canvas()
{
    canvas_behind_ = false;
    AxesSnapshot drawn = shown_;
    if (!title_note_.isEmpty() && !drawn.title.empty()) drawn.title += " (" + title_note_.toStdString() + ")";
    render_axes(drawn, *canvas_);  // ends with a replot
    emit rendered();
}

void PlotWidget::set_title_note(const QString& note)
{
    if (note == title_note_) return;
    title_note_ = note;
    // The figure may hold a newer drawing than the canvas; both are shown as one.
    render_pending_ = false;
    render_now();
}

void PlotWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (canvas_behind_) render_canvas();
}

void PlotWidget::canvas_resized()
{
    if (canvas_behind_) return;  // laid out when it is drawn
    update_layout(shown_, *canvas_);
    // The layout fitted the view to the new size; a navigated view is kept.
    fitted_ = current_view();
    if (!history_.empty() && history_[position_]) apply(history_[position_]);
    emit layout_updated();
}

void PlotWidget::content_rendered()
{
    fitted_ = current_view();
    history_.clear();
    position_ = 0;
    wheel_entry_open_ = false;
    index_values();
    // New content under a resting cursor: read it there.
    set_readout(canvas_->underMouse() ? readout_at(canvas_->mapFromGlobal(QCursor::pos())) : QString());
    emit history_changed();
}

PlotView PlotWidget::current_view() const
{
    return PlotView{canvas_->xAxis->range().lower, canvas_->xAxis->range().upper, canvas_->yAxis->range().lower,
                    canvas_->yAxis->range().upper};
}

void PlotWidget::zoom_at(QPointF position, double steps)
{
    // Both ranges scale by one factor about the data point under the cursor, which thus stays
    // under it; a unit keeps its length ratio in x and y, so an equal aspect stays equal.
    const double factor = std::pow(kWheelZoomFactor, steps);
    canvas_->xAxis->scaleRange(factor, canvas_->xAxis->pixelToCoord(position.x()));
    canvas_->yAxis->scaleRange(factor, canvas_->yAxis->pixelToCoord(position.y()));
    canvas_->replot(QCustomPlot::rpQueuedReplot);
    record_view(true);
}

void PlotWidget::record_view(bool from_wheel)
{
    const PlotView now = current_view();
    const auto clock_now = std::chrono::steady_clock::now();
    const bool burst = from_wheel && wheel_entry_open_ && clock_now - last_wheel_ < kWheelBurst;
    if (from_wheel) last_wheel_ = clock_now;
    if (now == (history_.empty() ? fitted_ : history_[position_].value_or(fitted_))) return;
    if (history_.empty()) history_.push_back(std::nullopt);  // the view before the first step
    if (burst && position_ + 1 == history_.size() && position_ > 0) {
        history_[position_] = now;
    } else {
        history_.resize(position_ + 1);
        history_.push_back(now);
        position_ = history_.size() - 1;
    }
    wheel_entry_open_ = from_wheel;
    emit history_changed();
}

void PlotWidget::home()
{
    if (history_.empty()) return;  // nothing was navigated: the view is the fitted one
    if (history_[position_]) {
        history_.resize(position_ + 1);
        history_.push_back(std::nullopt);
        position_ = history_.size() - 1;
    }
    apply(std::nullopt);
    emit history_changed();
}

void PlotWidget::back()
{
    if (!can_go_back()) return;
    apply(history_[--position_]);
    emit history_changed();
}

void PlotWidget::forward()
{
    if (!can_go_forward()) return;
    apply(history_[++position_]);
    emit history_changed();
}

void PlotWidget::apply(const std::optional<PlotView>& entry)
{
    const PlotView view = entry.value_or(fitted_);
    canvas_->xAxis->setRange(view.x_lower, view.x_upper);
    canvas_->yAxis->setRange(view.y_lower, view.y_upper);
    canvas_->replot(QCustomPlot::rpQueuedReplot);
    wheel_entry_open_ = false;
}

void PlotWidget::index_values()
{
    value_points_.clear();
    for (const Scatter& s : shown_.scatters) {
        const std::size_t n = s.x.size();
        if (s.values.empty() || s.values.size() != n || s.y.size() != n) continue;
        std::vector<std::size_t> order;
        order.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            if (std::isfinite(s.x[i]) && std::isfinite(s.y[i]) && std::isfinite(s.values[i])) order.push_back(i);
        std::sort(order.begin(), order.end(), [&s](std::size_t a, std::size_t b) { return s.x[a] < s.x[b]; });
        ValuePoints points;
        points.name = QString::fromStdString(s.value_name);
        points.x.reserve(order.size());
        points.y.reserve(order.size());
        points.value.reserve(order.size());
        for (std::size_t i : order) {
            points.x.push_back(s.x[i]);
            points.y.push_back(s.y[i]);
            points.value.push_back(s.values[i]);
        }
        value_points_.push_back(std::move(points));
    }
}

QString PlotWidget::readout_at(QPointF position) const
{
    const QCPAxisRect* box = canvas_->axisRect();
    if (!QRectF(box->rect()).contains(position)) return {};
    const QCPAxis& x_axis = *canvas_->xAxis;
    const QCPAxis& y_axis = *canvas_->yAxis;
    const double x = x_axis.pixelToCoord(position.x());
    const double y = y_axis.pixelToCoord(position.y());
    QString text = QStringLiteral("x ") + coordinate_text(x, x_axis, box->width(), unit_of(shown_.xlabel)) +
                   QStringLiteral("  y ") + coordinate_text(y, y_axis, box->height(), unit_of(shown_.ylabel));

    // The nearest shown point within the pick radius: only points whose x lies within the
    // radius of the cursor can be that near, and they are one run of the sorted x.
    const double x_reach = kPickRadius * x_axis.range().size() / std::max(1, box->width());
    double best_distance2 = kPickRadius * kPickRadius;
    const ValuePoints* best_points = nullptr;
    std::size_t best = 0;
    for (const ValuePoints& points : value_points_) {
        const auto first = std::lower_bound(points.x.begin(), points.x.end(), x - x_reach);
        const auto last = std::upper_bound(first, points.x.end(), x + x_reach);
        for (auto at = first; at != last; ++at) {
            const auto i = static_cast<std::size_t>(at - points.x.begin());
            if (!x_axis.range().contains(points.x[i]) || !y_axis.range().contains(points.y[i])) continue;
            const double dx = x_axis.coordToPixel(points.x[i]) - position.x();
            const double dy = y_axis.coordToPixel(points.y[i]) - position.y();
            const double distance2 = dx * dx + dy * dy;
            if (distance2 <= best_distance2) {
                best_distance2 = distance2;
                best_points = &points;
                best = i;
            }
        }
    }
    if (best_points) {
        const QString name = best_points->name.isEmpty() ? QStringLiteral("value") : best_points->name;
        text += QStringLiteral("  ") + name + QLatin1Char(' ') + QString::number(best_points->value[best], 'g', 4);
    }
    return text;
}

void PlotWidget::set_readout(const QString& text)
{
    if (text == readout_) return;
    readout_ = text;
    readout_label_->setText(readout_);
    emit readout_changed(readout_);
}

bool PlotWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != canvas_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF at = wheel->position();
        if (QRectF(canvas_->axisRect()->rect()).contains(at) && wheel->angleDelta().y() != 0) {
            zoom_at(at, wheel->angleDelta().y() / 120.0);
            set_readout(readout_at(at));
        }
        return true;
    }
    case QEvent::MouseMove: set_readout(readout_at(static_cast<QMouseEvent*>(event)->position())); break;
    case QEvent::Leave: set_readout({}); break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) home();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home) {
            home();
            return true;
        }
        break;
    default: break;
    }
    return false;
}

void PlotWidget::save_figure(const std::filesystem::path& path)
{
    if (canvas_behind_) render_canvas();  // the figure as it is, not the canvas's older picture
    std::string suffix = path.extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string bytes;
    try {
        if (suffix == ".png")
            bytes = plot_png(*canvas_, kImageScale);
        else if (suffix == ".svg")
            bytes = plot_svg(*canvas_);
        else if (suffix == ".pdf")
            bytes = plot_pdf(*canvas_);
        else
            throw std::runtime_error("the name ends in none of .png, .svg, .pdf");
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot save figure " + path.string() + ": " + e.what());
    }
    write_file_atomically(path, bytes);
}

bool PlotWidget::save_figure_reporting(const QString& path)
{
    try {
        save_figure(QFile::encodeName(path).toStdString());
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("Save figure"), QString::fromStdString(e.what()));
        return false;
    }
}

void PlotWidget::save_figure_interactively()
{
    QFileDialog dialog(this, QStringLiteral("Save figure"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(kFigureFilters);
    // The dialog adds the suffix of the chosen type before it asks whether to replace a file.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& filter) { dialog.setDefaultSuffix(with_figure_suffix({}, filter).mid(1)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    save_figure_reporting(with_figure_suffix(dialog.selectedFiles().front(), dialog.selectedNameFilter()));
}

void PlotWidget::copy_to_clipboard() { QApplication::clipboard()->setImage(plot_image(*canvas_, kImageScale)); }

CustomToolbar::CustomToolbar(PlotWidget* plot, QWidget* parent) : QToolBar(parent), plot_(plot)
{
    setMovable(false);
    home_ = addAction(QStringLiteral("Home"), plot_, &PlotWidget::home);
    back_ = addAction(QStringLiteral("Back"), plot_, &PlotWidget::back);
    forward_ = addAction(QStringLiteral("Forward"), plot_, &PlotWidget::forward);
    pan_ = addAction(QStringLiteral("Pan"));
    zoom_ = addAction(QStringLiteral("Zoom"));
    save_ = addAction(QStringLiteral("Save figure…"), plot_, &PlotWidget::save_figure_interactively);
    home_->setToolTip(QStringLiteral("Reset original view (Home key, double click)"));
    back_->setToolTip(QStringLiteral("Back to previous view"));
    forward_->setToolTip(QStringLiteral("Forward to next view"));
    pan_->setToolTip(QStringLiteral("Pan axes with left mouse (the wheel zooms)"));
    zoom_->setToolTip(QStringLiteral("Zoom to rectangle"));
    save_->setToolTip(QStringLiteral("Save the figure as PNG, SVG or PDF"));
    for (QAction* mode : {pan_, zoom_}) {
        mode->setCheckable(true);
        connect(mode, &QAction::toggled, this, [this, mode](bool on) { set_mode(mode, on); });
    }

    connect(plot_, &PlotWidget::history_changed, this, &CustomToolbar::update_actions);
    update_actions();
}

void CustomToolbar::set_mode(QAction* chosen, bool on)
{
    QCustomPlot* canvas = plot_->canvas();
    if (on) {
        QAction* other = chosen == pan_ ? zoom_ : pan_;
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
    const bool pan = pan_->isChecked();
    const bool zoom = zoom_->isChecked();
    // A left drag pans unless it draws the zoom rectangle.
    canvas->setInteraction(QCP::iRangeDrag, !zoom);
    set_zoom_rectangle(*canvas, zoom);
    canvas->setCursor(pan ? Qt::OpenHandCursor : zoom ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CustomToolbar::update_actions()
{
    back_->setEnabled(plot_->can_go_back());
    forward_->setEnabled(plot_->can_go_forward());
}

}  // namespace vantorel
