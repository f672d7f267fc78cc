#include "ui/plot_widget.h"

#include <QAction>
#include <QTimer>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "figures/net_filter.h"
#include "render/render.h"

namespace vantorel {

namespace {

// A QCustomPlot that tells its owner when its size has been applied to its viewport.
class Canvas : public QCustomPlot {
public:
    Canvas(QWidget* parent, std::function<void()> on_resized) : QCustomPlot(parent), on_resized_(std::move(on_resized))
    {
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

void PlotWidget::render_now()
{
    last_render_.start();
    shown_ = ax_->snapshot();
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

void PlotWidget::canvas_resized()
{
    update_layout(shown_, *canvas_);
    emit layout_updated();
}

CustomToolbar::CustomToolbar(PlotWidget* plot, QWidget* parent) : QToolBar(parent), plot_(plot)
{
    setMovable(false);
    back_ = addAction(QStringLiteral("Back"), this, &CustomToolbar::back);
    forward_ = addAction(QStringLiteral("Forward"), this, &CustomToolbar::forward);
    pan_ = addAction(QStringLiteral("Pan"));
    zoom_ = addAction(QStringLiteral("Zoom"));
    back_->setToolTip(QStringLiteral("Back to previous view"));
    forward_->setToolTip(QStringLiteral("Forward to next view"));
    pan_->setToolTip(QStringLiteral("Pan axes with left mouse"));
    zoom_->setToolTip(QStringLiteral("Zoom to rectangle"));
    for (QAction* mode : {pan_, zoom_}) {
        mode->setCheckable(true);
        connect(mode, &QAction::toggled, this, [this, mode](bool on) { set_mode(mode, on); });
    }

    QCustomPlot* canvas = plot_->canvas();
    connect(canvas, &QCustomPlot::mousePress, this, &CustomToolbar::on_press);
    // The rubber-band zoom is applied after the canvas's own mouseRelease handling, so the
    // new view is read one turn of the event loop later.
    connect(canvas, &QCustomPlot::mouseRelease, this, &CustomToolbar::on_release, Qt::QueuedConnection);
    connect(plot_, &PlotWidget::rendered, this, &CustomToolbar::forget_history);
    connect(plot_, &PlotWidget::layout_updated, this, [this] {
        // A resize fits the view anew; a navigated view is kept.
        if (history_.empty()) return;
        if (position_ > 0)
            apply(history_[position_]);
        else
            history_[0] = current_view();
    });
    update_actions();
}

CustomToolbar::View CustomToolbar::current_view() const
{
    const QCustomPlot* canvas = plot_->canvas();
    return View{canvas->xAxis->range().lower, canvas->xAxis->range().upper, canvas->yAxis->range().lower,
                canvas->yAxis->range().upper};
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
    canvas->setInteraction(QCP::iRangeDrag, pan);
    canvas->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    canvas->setSelectionRectMode(zoom ? QCP::srmZoom : QCP::srmNone);
    canvas->setCursor(pan ? Qt::OpenHandCursor : zoom ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CustomToolbar::on_press()
{
    // The view before the first navigation is the home of the history.
    if (history_.empty()) {
        history_.push_back(current_view());
        position_ = 0;
    }
}

void CustomToolbar::on_release()
{
    if (history_.empty()) return;
    const View now = current_view();
    if (now == history_[position_]) return;
    history_.resize(position_ + 1);
    history_.push_back(now);
    position_ = history_.size() - 1;
    update_actions();
}

void CustomToolbar::back()
{
    if (history_.empty() || position_ == 0) return;
    apply(history_[--position_]);
    update_actions();
}

void CustomToolbar::forward()
{
    if (position_ + 1 >= history_.size()) return;
    apply(history_[++position_]);
    update_actions();
}

void CustomToolbar::apply(const View& view)
{
    QCustomPlot* canvas = plot_->canvas();
    canvas->xAxis->setRange(view.x_lower, view.x_upper);
    canvas->yAxis->setRange(view.y_lower, view.y_upper);
    canvas->replot(QCustomPlot::rpQueuedReplot);
}

void CustomToolbar::forget_history()
{
    history_.clear();
    position_ = 0;
    update_actions();
}

void CustomToolbar::update_actions()
{
    back_->setEnabled(!history_.empty() && position_ > 0);
    forward_->setEnabled(position_ + 1 < history_.size());
}

}  // namespace vantorel
